#include "zr3/boxes/box_types.h"

#include <algorithm>

#include "zr3/boxes/atom_parser.h"
#include "zr3/fields/leaf_nodes.h"
#include "zr3/fields/struct_parser.h"
#include "zr3/layouts/box_layouts.h"

namespace cux::zr3 {
namespace {

struct MakerUuid {
  u32 key;
  ExtendedBoxType extended_type;
};

// clang-format off
constexpr MakerUuid kMakerUuids[] = {
    {Zr3Key::ZelnoMetadata,
     {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48}},
    {Zr3Key::XMP,
     {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8, 0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC}},
    {Zr3Key::PreviewImages,
     {0xEA, 0xF4, 0x2B, 0x5E, 0x1C, 0x98, 0x4B, 0x88, 0xB9, 0xFB, 0xB7, 0xDC, 0x40, 0x6E, 0x4D, 0x16}},
    {Zr3Key::ApplicationInfo,
     {0x21, 0x0F, 0x16, 0x87, 0x91, 0x49, 0x11, 0xE4, 0x81, 0x11, 0x00, 0x24, 0x21, 0x31, 0xFC, 0xE4}},
    {Zr3Key::ZelnoExtendedMetadata,
     {0x57, 0x66, 0xB8, 0x29, 0xBB, 0x6A, 0x47, 0xC5, 0xBC, 0xFB, 0x8B, 0x9F, 0x22, 0x60, 0xD0, 0x6D}},
};
// clang-format on

const Layout* LayoutOf(u32 key) {
  for (const BoxLayouts table : {MakerBoxLayouts(), StandardBoxLayouts(), CodecBoxLayouts()}) {
    const auto found = std::ranges::find(table, key, &BoxLayout::key);
    if (found != table.end()) return &found->layout;
  }
  return nullptr;
}

}  // namespace

u32 KeyOfBox(const BoxHeader& header) {
  for (const MakerUuid& uuid : kMakerUuids) {
    if (header.extended_type == uuid.extended_type) return uuid.key;
  }
  return header.type;
}

NodePtr CreateZRXBoxNode(u32 key, const Range& payload, Nesting nesting) {
  switch (key) {
    case Key::Moov:
    case Key::Udta:
    case Key::ZLOP:
    case Zr3Key::Mdia:
    case Zr3Key::Minf:
    case Zr3Key::Stbl:
    case Zr3Key::Dinf:
    case Zr3Key::Edts:
    case Zr3Key::Tref:
      return std::make_unique<CuxZRXAtomParser>(payload, nesting);
    case Key::Manu:
    case Key::Modl:
    case Key::Urat:
      return std::make_unique<CuxZRXStoredAtomParser>(payload, nesting);
    case Key::Mdat:
      return std::make_unique<CuxZRXMediaDataNode>(payload);
    default:
      const Layout* layout = LayoutOf(key);
      if (!layout) return std::make_unique<CuxZRXBinaryNode>(payload);
      return std::make_unique<CuxZRXStructParser>(payload, *layout, nesting);
  }
}

}  // namespace cux::zr3
