#include "movie/fields/field_parser.h"

#include <algorithm>

#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::movie {

FieldBoxParser::FieldBoxParser(const BoxLayout& layout) : layout_(layout) {
  entries_.reserve(layout.fields.size());
  for (const BoxField& field : layout.fields) entries_.push_back({field, BlankField(field.kind)});
}

Result FieldBoxParser::Parse() {
  field_changed_ = false;
  if (payload_.length < layout_.min_size || payload_.length > layout_.max_size) {
    return ParseResultTooLarge;
  }
  Bytes payload = ReadRange(*stream_, payload_.offset, payload_.length);
  if (layout_.is_makers) payload.resize(layout_.max_size);
  ByteReader reader(payload, kBigEndian, ParseResultBadFormat);
  for (Entry& entry : entries_) entry.bytes = TakeField(entry.field.kind, reader);
  return ResultOk;
}

u64 FieldBoxParser::NewSize() {
  u64 size = 0;
  for (const Entry& entry : entries_) size += entry.bytes.size();
  return size;
}

void FieldBoxParser::WritePayload(const Sink& sink) {
  for (const Entry& entry : entries_) WriteExact(sink.stream, entry.bytes);
}

Result FieldBoxParser::GetSize(u64* size) {
  const bool has_one_size = layout_.is_makers || layout_.min_size == layout_.max_size;
  return size && Removed() && !has_one_size ? ParseResultNotFound : BoxParser::GetSize(size);
}

ChangeFlags FieldBoxParser::Flags() {
  if (layout_.is_makers) return BoxParser::Flags();
  // Whatever the change, it counts as one of size.
  return {.modified = field_changed_, .size_changed = Changed(), .removed = Removed()};
}

Result FieldBoxParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  if (layout_.is_makers) return BoxParser::GetModifiedFlags(modified, size_changed, removed);
  return ParserBoundary([&] { Flags().RaiseIn(modified, size_changed, removed); });
}

FieldBoxParser::Entry* FieldBoxParser::FindEntry(u32 key) {
  const auto entry = std::ranges::find_if(entries_, [key](const Entry& candidate) {
    return candidate.field.key == key && candidate.field.kind != FieldKind::Reserved;
  });
  return entry == entries_.end() ? nullptr : &*entry;
}

FieldBoxParser::Entry* FieldBoxParser::Addressed(const Step& step) {
  return HasLeafIndex(step.Element()) ? FindEntry(step.KeyValue()) : nullptr;
}

Result FieldBoxParser::GetStep(const Step& step, CuxVariant_i& value) {
  if (!step) return BoxParser::GetStep(step, value);
  const Entry* entry = Addressed(step);
  if (!entry || !step.IsLast()) return ParseResultNotFound;
  DecodeField(entry->field.kind, entry->bytes, value);
  return ResultOk;
}

Result FieldBoxParser::SetStep(const Step& step, CuxVariant_i& value, u64 limit) {
  if (!step) return ParseResultNotImplemented;
  if (!HasLeafIndex(step.Element())) return ParseResultNotFound;
  if (layout_.takes_only_longs && !ShapeOf(value).IsScalar(VariantType::Long)) {
    return ParseResultBadValueType;
  }
  Entry* entry = FindEntry(step.KeyValue());
  if (!entry) return ParseResultNotFound;

  Bytes bytes = EncodeField(entry->field.kind, value);
  const u64 size = NewSize() - entry->bytes.size() + bytes.size();
  if (size > std::min(limit, layout_.max_size)) return ParseResultTooLarge;
  entry->bytes = std::move(bytes);
  field_changed_ = true;
  return ResultOk;
}

Result FieldBoxParser::EraseStep(const Step& step, u64 /*limit*/) {
  if (step) return FindEntry(step.KeyValue()) ? ParseResultNotImplemented : ParseResultNotFound;
  if (layout_.is_makers) return ParseResultNotImplemented;
  flags_.removed = true;
  return ResultOk;
}

bool FieldBoxParser::HasStep(const Step& step) {
  return !step || (step.IsLast() && Addressed(step) != nullptr);
}

std::vector<std::u16string> FieldBoxParser::GetChildNameList() {
  std::vector<std::u16string> names;
  for (const BoxField& field : layout_.fields) {
    if (field.kind == FieldKind::Reserved) continue;
    names.push_back(GetElementName(field.key, ElementId::Udta));
  }
  return names;
}

}  // namespace cux::movie
