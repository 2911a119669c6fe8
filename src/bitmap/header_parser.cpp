/*
 * Decodes and edits the header that opens a bitmap file, with the size-prefixed header after it as
 * its child. On reading, DecodeFields checks the signature and lets the size that follows pick the
 * child's class. On editing, SetElement creates that child on demand, replaces it whole, or passes
 * the rest of the path down to it. Both ways meet in CreateInfoParser, which attaches a new child
 * before it is filled.
 */
#include "bitmap/header_parser.h"

#include "bitmap/info_parser.h"
#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "runtime/value/values.h"

namespace cux::bitmap {
namespace {

/// "BM".
constexpr u16 kSignature = 0x4D42;

// The fields are packed without padding, 2 + 4 + 2 + 2 + 4 = 14 bytes, so the size stands
// unaligned at offset 2.
constexpr Field kFileFields[] = {
    {Key::FileType, 0, VariantType::Short},  {Key::InfoSize, 2, VariantType::Long},
    {Key::Reserved1, 6, VariantType::Short}, {Key::Reserved2, 8, VariantType::Short},
    {Key::OffBits, 10, VariantType::Long},
};

constexpr HeaderLayout kFileLayout = {
    .class_id = ClassId::BitmapHeaderParser,
    .key = Key::BmpHeader,
    .parser_type = kFileHeaderParserType,
    .size = kFileHeaderSize,
    .fields = kFileFields,
};

}  // namespace

CuxBitmapHeaderParser::CuxBitmapHeaderParser() : Extended(kFileLayout) {}

void CuxBitmapHeaderParser::DecodeFields(ByteView following) {
  Require(NumberOf(Key::FileType) == kSignature, ParseResultBadFormat);
  // The size is only peeked at. The child decodes `following` from its start, because those four
  // bytes are also its own first field.
  const u32 size = ByteReader(following, kLittleEndian, ParseResultBadFormat).U32();
  child_ = DecodeInfoHeader(size, following, ParseResultBadFormat);
}

Result CuxBitmapHeaderParser::CheckFieldStep(const PathStep& step) const {
  if (!NamesSoleElement(step)) return ParseResultOutOfRange;
  return step.IsLast() ? ResultOk : ParseResultNotFound;
}

Result CuxBitmapHeaderParser::SetElement(const PathStep& step, CuxPathBlockList_i& path,
                                         CuxVariant_i& value) {
  if (!step.Is(Key::BmpCoreHeader) && !step.Is(Key::BmpInfoHeader)) {
    return FieldHeader::SetElement(step, path, value);
  }
  Require(NamesSoleElement(step), ParseResultOutOfRange);
  // This creates an empty child, so that a path to one of its fields has somewhere to go.
  if (!child_) {
    if (ReadOptionFlag(&path)) return ParseResultNotCreated;
    child_ = CreateInfoParser(step.KeyValue());
  }
  if (step.IsLast()) {
    // The value decides the class here, not the key in the path: an array of 40 bytes gives an
    // info header even under BmpCoreHeader.
    child_ = InfoHeaderOf(value);
    return ResultOk;
  }
  // An existing child of the other kind is not converted, so its key must match the step.
  return step.Is(child_->Layout().key) ? child_->SetValueAt(&path, &value) : ParseResultNotFound;
}

Ref<FieldHeader> CuxBitmapHeaderParser::CreateInfoParser(u32 key) {
  Ref<FieldHeader> child;
  if (key == Key::BmpCoreHeader) {
    child = MakeObject<CuxBitmapInfoOS2Parser>();
  } else {
    child = MakeObject<CuxBitmapInfoWindowsParser>();
  }
  AttachChild(*child, format_code_, this);
  return child;
}

Ref<FieldHeader> CuxBitmapHeaderParser::DecodeInfoHeader(u64 size, ByteView bytes,
                                                         Result otherwise) {
  const bool is_core = size == kCoreHeaderSize;
  Require(is_core || size == kInfoHeaderSize, otherwise);
  Ref<FieldHeader> child = CreateInfoParser(is_core ? Key::BmpCoreHeader : Key::BmpInfoHeader);
  child->Decode(bytes);
  return child;
}

Ref<FieldHeader> CuxBitmapHeaderParser::InfoHeaderOf(CuxVariant_i& value) {
  if (ShapeOf(value).type != VariantType::Object) {
    const Bytes bytes = HeaderBytesOf(value);
    return DecodeInfoHeader(bytes.size(), bytes, ParseResultUnexpectedClass);
  }
  const Ref<CuxUnknown_i> object = ObjectOf<CuxUnknown_i>(value);
  if (const auto info = TryQuery<CuxBaseBitmapInfoWindowsParsePrivate_i>(*object)) {
    // The cast relies on this class being the only one that answers to the marker interface. The
    // object itself becomes the child, not a copy.
    return static_cast<CuxBitmapInfoWindowsParser*>(info.Get());
  }
  const auto core = TryQuery<CuxBaseBitmapInfoOS2ParsePrivate_i>(*object);
  Require(core != nullptr, ParseResultUnexpectedClass);
  return static_cast<CuxBitmapInfoOS2Parser*>(core.Get());
}

}  // namespace cux::bitmap
