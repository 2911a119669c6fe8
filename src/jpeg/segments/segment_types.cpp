#include "jpeg/segments/segment_types.h"

#include "jpeg/segments/segment_interfaces.h"
#include "paths/parsers/parent_link.h"
#include "paths/vocabulary/keys.h"
#include "runtime/object/class_table.h"

namespace cux::jpeg {
namespace {

using enum SegmentSubtype;

constexpr SegmentType kSegmentTypes[] = {
    {kApp0, kJfifSignature, Jfif, ClassId::JPEGAPP0Parser, 0},
    {kApp1, kExifSignature, Exif, ClassId::JPEGAPP1ExifParser, Key::Tiff},
    {kApp1, kXmpSignature, Xmp, ClassId::JPEGAPP1XmpParser, Key::Xmp},
    {kApp1, kExtendedXmpSignature, Xmp, ClassId::JPEGAPP1XmpParser, Key::Xmp},
    {kApp2, kIccSignature, Icc, ClassId::JPEGAPP2IccParser, Key::Icc},
    {kApp2, kFlashpixSignature, Flashpix, ClassId::JPEGAPP2FlashpixParser, Key::Flashpix},
    {kApp2, kMpfSignature, Mpf, ClassId::JPEGAPP2MpfParser, Key::Mpf},
    {kApp13, kImageResourcesSignature, ImageResources, ClassId::JPEGAPP13Parser, 0},
    {kSof0, {}, FrameHeader, ClassId::JPEGSOFParser, 0},
};

template <class Matches>
const SegmentType* FindType(u16 marker, Matches matches) {
  if (IsFrameHeader(marker)) marker = kSof0;
  for (const SegmentType& type : kSegmentTypes) {
    if (type.marker == marker && matches(type)) return &type;
  }
  return nullptr;
}

}  // namespace

const SegmentType* SegmentTypeOfPayload(u16 marker, ByteView head) {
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

Ref<Block> NewSegmentParser(const SegmentType& type, u16 marker, u32 format_code,
                            CuxBaseParsePrivate_i* parent) {
  Ref<Block> parser = NewInstance<Block>(type.class_id);
  AttachChild(*parser, format_code, parent);
  if (type.subtype == FrameHeader) {
    Check(Query<CuxBaseJPEGSOFParserPrivate_i>(*parser)->SetMarker(marker));
  }
  return parser;
}

}  // namespace cux::jpeg
