#include "movie/lists/uuid_parser.h"

#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr u64 kExtendedTypeSize = sizeof(ExtendedBoxType);
constexpr std::string_view kMakerCompressor = "ZelnoMP4";

bool NamesUuidData(const Step& step) {
  Required(step.Path());
  return step.Is(Key::UuidData);
}

}  // namespace

Result CuxAtomUuidBlockParser::Parse() {
  if (payload_.length < kExtendedTypeSize) return ParseResultBadFormat;
  extended_type_ = ReadRange(*stream_, payload_.offset, kExtendedTypeSize);
  if (const Result result = ParseBoxes(kExtendedTypeSize); Failed(result)) return result;
  return IsMakerUuidBox() ? ResultOk : ParseResultBadFormat;
}

bool CuxAtomUuidBlockParser::IsMakerUuidBox() {
  BoxNode* compressor = children_.Find(Key::ZLCV);
  if (!compressor || compressor->PayloadSize() < kMakerCompressor.size()) return false;
  const Ref<CuxVariant_i> name = NewVariant();
  Check(compressor->Get({}, *name));
  return AsChars(OpaqueBytesOf(*name)).starts_with(kMakerCompressor);
}

void CuxAtomUuidBlockParser::WritePayload(const Sink& sink) {
  WriteExact(sink.stream, extended_type_);
  CuxAtomBlockParser::WritePayload(sink);
}

bool CuxAtomUuidBlockParser::PicksFromExtendedType(const Address& address) const {
  return address.indexes.size() <= kExtendedTypeSize && address.CheckIndexes(extended_type_.size());
}

Result CuxAtomUuidBlockParser::GetStep(const Step& step, CuxVariant_i& value) {
  if (!NamesUuidData(step)) return BoxParser::GetStep(step, value);
  if (step.Occurrence() != 0) return ParseResultNotFound;
  const Address address = step.Inner();
  if (!PicksFromExtendedType(address)) return ParseResultOutOfRange;
  return GetBytesAt(extended_type_, address, VariantType::Byte, value);
}

Result CuxAtomUuidBlockParser::SetStep(const Step& step, CuxVariant_i& value, u64 limit) {
  return NamesUuidData(step) ? ParseResultNotImplemented : BoxParser::SetStep(step, value, limit);
}

Result CuxAtomUuidBlockParser::EraseStep(const Step& step, u64 limit) {
  return NamesUuidData(step) ? ParseResultNotImplemented : BoxParser::EraseStep(step, limit);
}

Result CuxAtomUuidBlockParser::ListStep(const Step& step, CuxVariant_i& names) {
  return NamesUuidData(step) ? ParseResultNotImplemented : BoxParser::ListStep(step, names);
}

bool CuxAtomUuidBlockParser::HasStep(const Step& step) {
  return step.Is(Key::UuidData) ? PicksFromExtendedType(step.Inner()) : BoxParser::HasStep(step);
}

std::vector<std::u16string> CuxAtomUuidBlockParser::GetChildNameList() {
  std::vector<std::u16string> names = children_.Names();
  names.insert(names.begin(), WithOccurrence(0, GetElementName(Key::UuidData, ElementId::None)));
  return names;
}

}  // namespace cux::movie
