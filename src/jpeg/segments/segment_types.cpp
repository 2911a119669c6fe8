/*
 * Finds the type of a segment from its marker and either its first bytes or a path key, and
 * creates the parser for that type. Both lookups go through FindType over one table, where the
 * first match wins, and differ in the test they put to a row. An empty signature or a zero element
 * matches anything.
 */
#include "jpeg/segments/segment_types.h"

#include <array>
#include <limits>

#include "jpeg/segments/segment_interfaces.h"
#include "paths/parsers/parent_link.h"
#include "paths/vocabulary/keys.h"
#include "runtime/object/class_table.h"

namespace cux::jpeg {
namespace {

using enum SegmentSubtype;

// Order counts for the two XMP rows, which share marker and element: a lookup by path gets the
// standard packet's row because it stands first.
constexpr SegmentType kSegmentTypes[] = {
    {kApp0, Jfif, 0, kJfifSignature, ClassId::JPEGAPP0Parser},
    {kApp1, Exif, Key::Tiff, kExifSignature, ClassId::JPEGAPP1ExifParser},
    {kApp1, Xmp, Key::Xmp, kXmpSignature, ClassId::JPEGAPP1XmpParser},
    {kApp1, Xmp, Key::Xmp, kExtendedXmpSignature, ClassId::JPEGAPP1XmpParser},
    {kApp2, Icc, Key::Icc, kIccSignature, ClassId::JPEGAPP2IccParser},
    {kApp2, Flashpix, Key::Flashpix, kFlashpixSignature, ClassId::JPEGAPP2FlashpixParser},
    {kApp2, Mpf, Key::Mpf, kMpfSignature, ClassId::JPEGAPP2MpfParser},
    {kApp13, ImageResources, 0, kImageResourcesSignature, ClassId::JPEGAPP13Parser},
    {kSof0, FrameHeader, 0, {}, ClassId::JPEGSOFParser},
};

/// Every marker is the prefix byte and a code, which tells it.
constexpr u8 CodeOf(u16 marker) { return static_cast<u8>(marker); }

/// Which markers some type has, by their codes: most segments of a header have no type.
constexpr auto kTypedMarkers = [] {
  std::array<bool, std::numeric_limits<u8>::max() + 1> typed{};
  for (const SegmentType& type : kSegmentTypes) typed[CodeOf(type.marker)] = true;
  return typed;
}();

template <class Matches>
const SegmentType* FindType(u16 marker, Matches matches) {
  // Frame headers share the kSof0 row, so their markers are mapped before either test. The code
  // table then turns away untyped markers without a search, but a row must still match the whole
  // marker.
  if (IsFrameHeader(marker)) marker = kSof0;
  if (!kTypedMarkers[CodeOf(marker)]) return nullptr;
  for (const SegmentType& type : kSegmentTypes) {
    if (type.marker == marker && matches(type)) return &type;
  }
  return nullptr;
}

}  // namespace

const SegmentType* ClassifySegment(u16 marker, ByteView head) {
  return FindType(marker,
                  [&](const SegmentType& type) { return HasSignature(head, type.signature); });
}

const SegmentType* SegmentTypeOfElement(u16 marker, u32 element) {
  // A path may leave out "tiff" in front of "ifd".
  if (element == Key::Ifd) element = Key::Tiff;
  return FindType(marker, [&](const SegmentType& type) {
    return type.element == 0 || type.element == element;
  });
}

Ref<Block> CreateBlockParser(const SegmentType& type, u16 marker, u32 format_code,
                             CuxBaseParsePrivate_i* parent) {
  Ref<Block> parser = NewInstance<Block>(type.class_id);
  AttachChild(*parser, format_code, parent);
  if (type.subtype == FrameHeader) {
    // The type names kSof0 for all frame headers, so the actual marker, SOF2 for example, has to
    // be handed over for the segment to be written with it.
    Check(Query<CuxBaseJPEGSOFParserPrivate_i>(*parser)->SetMarker(marker));
  }
  return parser;
}

}  // namespace cux::jpeg
