/*
 * Reads and edits a JPEG frame header: four big-endian fixed fields, then a run of three-byte
 * components. The layout table describes the fixed fields to the base class, while the overrides
 * here deal with the run. The run is measured in two ways, by the count that the header declares
 * and by the bytes that are held, and the two may differ while a client is editing.
 */
#include "jpeg/segments/fields/frame_header_parser.h"

#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr u32 kComponentCountOffset = 5;
constexpr u32 kHeaderSize = 6;
constexpr std::size_t kComponentSize = 3;

constexpr Field kFields[] = {
    {Key::BitPerSample, 0, VariantType::Byte},
    {Key::Height, 1, VariantType::Short},
    {Key::Width, 3, VariantType::Short},
    {Key::SamplePerPixel, kComponentCountOffset, VariantType::Byte},
};

}  // namespace

constinit const FieldSegmentParser::Layout CuxJPEGSOFParser::kLayout = {
    .class_id = ClassId::JPEGSOFParser,
    .parser_type = kFrameHeaderParserType,
    .marker = kSof0,
    .key = Key::Sof,
    .element_id = ElementId::Sof,
    .signature = {},
    .header_size = kHeaderSize,
    .fields = {kFields, kBigEndian},
    .run_key = Key::Subsampling,
    .run_has_items = true,
    .unknown_target = ParseResultNotImplemented,
};

Result CuxJPEGSOFParser::SetMarker(u16 marker) {
  if (marker < kSof0 || marker > kSof15) return ParseResultUnexpectedClass;
  marker_ = marker;
  return ResultOk;
}

std::size_t CuxJPEGSOFParser::ParsePayload(ByteView payload) const {
  // A count of three gives 3 * 3 = 9 bytes behind the 6-byte header.
  const u8 count = LoadInt<u8>(payload, kComponentCountOffset, kBigEndian);
  return Slice(payload, kHeaderSize, kComponentSize * count).size();
}

Result CuxJPEGSOFParser::GetFromRun(const PathStep& step, CuxVariant_i& out) {
  if (step.Occurrence() >= ComponentCount()) return ParseResultOutOfRange;
  const std::size_t offset = kComponentSize * step.Occurrence();
  // A component that the header declares but whose bytes are not held is not found, rather than
  // out of range.
  if (!Fits(offset, kComponentSize, Run().size())) return ParseResultNotFound;
  DecodeArray(VariantType::Undefined, Run().subspan(offset, kComponentSize), kBigEndian, out);
  return ResultOk;
}

void CuxJPEGSOFParser::SetInRun(const PathStep& step, CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  Require(shape.is_array && shape.IsBytes(), ParseResultBadValueType);
  Require(step.Occurrence() < ComponentCount(), ParseResultOutOfRange);
  Require(shape.count == kComponentSize, ParseResultTooLarge);

  const std::size_t offset = kComponentSize * step.Occurrence();
  const ByteView old = Run();
  // Grows the run when the component lies beyond its end: with 9 bytes held, occurrence 3 starts
  // at 9 and makes 12, while occurrence 1 replaces bytes 3 to 5 and the size stays 9. The old
  // bytes are copied before ReplaceRun, since `old` is a view of the run.
  Bytes components(std::max(old.size(), offset + kComponentSize));
  std::ranges::copy(old, components.begin());
  VariantToBytes(value, ByteSpan(components).subspan(offset, kComponentSize));
  ReplaceRun(components);
}

bool CuxJPEGSOFParser::ExistsInRun(const PathStep& step) {
  return !step.HasOccurrence() || step.Occurrence() < ComponentCount();
}

void CuxJPEGSOFParser::AddRunNames(std::vector<std::u16string>& names) {
  const std::u16string name = GetElementName(Key::Subsampling, ElementId::Sof);
  // Counts by the held bytes, not by the header: 7 bytes give two names.
  const std::size_t count = Run().size() / kComponentSize;
  for (u32 i = 0; i < count; ++i) names.push_back(WithOccurrence(i, name));
}

u32 CuxJPEGSOFParser::ComponentCount() { return Header()[kComponentCountOffset]; }

}  // namespace cux::jpeg
