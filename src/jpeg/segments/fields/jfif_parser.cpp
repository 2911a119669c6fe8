/*
 * Reads and edits a JFIF APP0 payload: big-endian fields behind the signature, then the thumbnail,
 * which is handled as one opaque value. ParsePayload checks the payload and settles how many bytes
 * belong to the thumbnail. The other overrides work on that run as a whole, and an empty run
 * counts as no image.
 */
#include "jpeg/segments/fields/jfif_parser.h"

#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr u32 kThumbWidthOffset = 12;
constexpr u32 kThumbHeightOffset = 13;
constexpr u32 kHeaderSize = 14;
constexpr std::size_t kBytesPerPixel = 3;

// Offsets count from the start of the payload, whose first five bytes are the signature with its
// NUL.
constexpr Field kFields[] = {
    {Key::JfifVersion, 5, VariantType::Short},
    {Key::ResolutionUnit, 7, VariantType::Byte},
    {Key::XResolution, 8, VariantType::Short},
    {Key::YResolution, 10, VariantType::Short},
    {Key::ThumbWidth, kThumbWidthOffset, VariantType::Byte},
    {Key::ThumbHeight, kThumbHeightOffset, VariantType::Byte},
};

}  // namespace

constinit const FieldSegmentParser::Layout CuxJPEGAPP0Parser::kLayout = {
    .class_id = ClassId::JPEGAPP0Parser,
    .parser_type = kJfifParserType,
    .marker = kApp0,
    .key = Key::App0,
    .element_id = ElementId::App0,
    .signature = kJfifSignature,
    .header_size = kHeaderSize,
    .fields = {kFields, kBigEndian},
    .run_key = Key::Image,
    .run_has_items = false,
    .unknown_target = ParseResultNotFound,
};

std::size_t CuxJPEGAPP0Parser::ParsePayload(ByteView payload) const {
  // Has to come before the subtraction below, which would wrap for a payload shorter than the
  // header.
  Require(payload.size() >= kHeaderSize && HasSignature(payload, kJfifSignature),
          ParseResultBadFormat);
  // A thumbnail of 16 by 16 claims 3 * 16 * 16 = 768 bytes, but a payload of 514 bytes gives it
  // 514 - 14 = 500.
  return std::min(kBytesPerPixel * payload[kThumbWidthOffset] * payload[kThumbHeightOffset],
                  payload.size() - kHeaderSize);
}

Result CuxJPEGAPP0Parser::GetFromRun(const PathStep& /*step*/, CuxVariant_i& out) {
  if (Run().empty()) return ParseResultNotFound;
  DecodeArray(VariantType::Undefined, Run(), kBigEndian, out);
  return ResultOk;
}

void CuxJPEGAPP0Parser::SetInRun(const PathStep& /*step*/, CuxVariant_i& value) {
  Require(ShapeOf(value).is_array, ParseResultBadValueType);
  ReplaceRun(OpaqueBytesOf(value));
}

void CuxJPEGAPP0Parser::AddRunNames(std::vector<std::u16string>& names) {
  if (!Run().empty()) names.push_back(GetElementName(Key::Image, ElementId::App0));
}

}  // namespace cux::jpeg
