#include "bitmap/field_header.h"

#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"

namespace cux::bitmap {

Bytes HeaderBytesOf(CuxVariant_i& value) {
  Bytes bytes = OpaqueBytesOf(value);
  // The code with which a variant's array getter refuses a scalar.
  Require(ShapeOf(value).is_array, ResultNullArgument);
  return bytes;
}

Result ReportFlags(const ChangeFlags& flags, bool* modified, bool* size_changed, bool* removed) {
  if (!modified && !size_changed && !removed) return ParseResultNullArgument;
  flags.AssignToGiven(modified, size_changed, removed);
  return ResultOk;
}

Result FieldHeader::OpenStream(CuxStream_i* stream) {
  return ParserBoundary([&] {
    const u64 start = PositionOf(Required(stream));
    std::array<u8, kFileHeaderSize + kInfoHeaderSize> head;
    Decode(ReadSome(*stream, head));
    SeekTo(*stream, start + WrittenSizeOf(*this));
  });
}

void FieldHeader::Decode(ByteView bytes) {
  parsed_ = false;
  flags_ = {};
  present_.reset();
  child_ = nullptr;
  Require(bytes.size() >= layout_.size, ParseResultBadFormat);
  std::copy_n(bytes.begin(), layout_.size, record_.begin());
  DecodeFields(bytes.subspan(layout_.size));
  present_ = (1U << layout_.fields.size()) - 1;
  parsed_ = true;
}

void FieldHeader::Encode(Bytes& out) const {
  if (IsComplete()) ByteWriter(out, kLittleEndian).Append(ByteView(record_).first(layout_.size));
  if (child_) child_->Encode(out);
}

i64 FieldHeader::NumberOf(u32 key) const {
  const Field& field = *Table().Find(key);
  if (field.type == VariantType::Short) return LoadInt<u16>(record_, field.offset, kLittleEndian);
  if (field.type == VariantType::SLong) return LoadInt<i32>(record_, field.offset, kLittleEndian);
  return LoadInt<u32>(record_, field.offset, kLittleEndian);
}

Result FieldHeader::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    Bytes bytes;
    Encode(bytes);
    WriteExact(*target, bytes);
  });
}

Result FieldHeader::GetSize(u64* size) {
  return ParserBoundary([&] {
    Required(size) = (IsComplete() ? layout_.size : 0) + (child_ ? WrittenSizeOf(*child_) : 0);
  });
}

Ref<Block> FieldHeader::Clone() {
  Ref<Block> copy = NewInstance<Block>(layout_.class_id);
  Check(copy->OpenStream(ObjectToStream(*this).Get()));
  ApplyStatus(*copy, StatusOf(*this));
  return copy;
}

bool FieldHeader::IsPresent(const Field* field) const {
  return field && present_[field - layout_.fields.data()];
}

Result FieldHeader::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!path || !value) return ParseResultNullArgument;
  if (!parsed_) return ParseResultNotOpened;
  if (!path->Current()) return ParserBoundary([&] { SetObject(*value, *Clone()); });
  const PathStep step(path);
  if (!step) return ParseResultInvalidRequest;
  if (IsChild(step) && NamesSoleElement(step)) return child_->GetValueAt(path, value);
  if (const Result refused = CheckFieldStep(step); Failed(refused)) return refused;
  const Field* field = Table().Find(step.KeyValue());
  if (!IsPresent(field)) return ParseResultNotFound;
  return ParserBoundary([&] { Table().Get(*field, record_, *value); });
}

Result FieldHeader::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!path || !value) return ParseResultNullArgument;
  parsed_ = true;
  const PathStep step(path);
  if (!step) return ParseResultInvalidRequest;
  const Result result = ParserBoundary([&] { return SetElement(step, *path, *value); });
  if (result == ResultOk) flags_.modified = true;
  return result;
}

Result FieldHeader::SetElement(const PathStep& step, CuxPathBlockList_i& path,
                               CuxVariant_i& value) {
  Check(CheckFieldStep(step));
  const Field* field = Table().Find(step.KeyValue());
  Require(field != nullptr, ParseResultNotFound);
  Require(ShapeOf(value).IsScalar(field->type), ParseResultBadValueType);
  if (!IsPresent(field) && ReadOptionFlag(&path)) return ParseResultNotCreated;
  Table().Set(*field, record_, value);
  present_.set(field - layout_.fields.data());
  return ResultOk;
}

Result FieldHeader::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (!path || !exists) return ParseResultNullArgument;
  *exists = parsed_ && !path->Current();
  const PathStep step(path);
  if (!parsed_ || !step || !NamesSoleElement(step)) return ResultOk;
  if (IsChild(step)) return child_->ExistsAt(path, exists);
  *exists = step.IsLast() && IsPresent(Table().Find(step.KeyValue()));
  return ResultOk;
}

std::vector<std::u16string> FieldHeader::Names() const {
  std::vector<std::u16string> names;
  for (const Field& field : layout_.fields) {
    if (IsPresent(&field)) names.push_back(GetElementName(field.key, ElementId::BmpHeader));
  }
  if (child_) names.push_back(GetElementName(child_->layout_.key, ElementId::BmpHeader));
  return names;
}

Result FieldHeader::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  if (!path || !names) return ParseResultNullArgument;
  if (!parsed_) return ParseResultNotOpened;
  if (BlockInfo_i* element = path->Current()) {
    // Unlike the other requests, a listing does not pass over the file root.
    if (!child_ || element->GetKeyValue() != child_->layout_.key) return ParseResultNotImplemented;
    const PathStep step(path);
    return NamesSoleElement(step) ? child_->GetChildNamesAt(path, names) : ParseResultOutOfRange;
  }
  if (present_.none() && !child_) return ParseResultNotImplemented;
  return ParserBoundary([&] { SetTexts(*names, Names()); });
}

Result FieldHeader::GetValue(const char16_t* path, CuxVariant_i* value) {
  if (!path || !value) return ParseResultNullArgument;
  return parsed_ ? CuxBlockParser::GetValue(path, value) : ParseResultNotOpened;
}

Result FieldHeader::SetValue(const char16_t* path, CuxVariant_i* value) {
  return path && value ? CuxBlockParser::SetValue(path, value) : ParseResultNullArgument;
}

Result FieldHeader::Exists(const char16_t* path, bool* exists) {
  if (!path || !exists) return ParseResultNullArgument;
  *exists = false;
  return parsed_ ? CuxBlockParser::Exists(path, exists) : ResultOk;
}

Result FieldHeader::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  ChangeFlags flags = flags_;
  flags.modified |= child_ && child_->flags_.modified;
  return ReportFlags(flags, modified, size_changed, removed);
}

Result FieldHeader::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(layout_.key, flags_);
    if (child_) AddStatusOf(*child_, *status);
    return status;
  });
}

Result FieldHeader::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    flags_ |= StatusFlags(Required(status), layout_.key);
    flags_.size_changed = false;
    if (child_) ApplyStatus(*child_, ChildStatus(*status, 0));
  });
}

}  // namespace cux::bitmap
