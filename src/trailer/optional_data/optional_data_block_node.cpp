#include "trailer/optional_data/optional_data_block_node.h"

#include "paths/interfaces/format_interfaces.h"
#include "paths/parsers/child_requests.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"
#include "trailer/app_data/app_data_parser.h"

namespace cux::trailer {
namespace {

constexpr u32 kXmpRecordPaddingUnit = 0x10000;
constexpr u32 kNewXmpRecordLength = 65502;

/// A block is one element.
bool SelectsBlock(const RecordRequest& request) {
  return request.indexes.empty() || request.indexes.front() == 0;
}

}  // namespace

bool CuxOptionalAppDataBlockNode::Serves(u32 id) {
  return id == kAppDataRecordId || id == Key::OptionalXmp;
}

Ref<Block> CuxOptionalAppDataBlockNode::CreateRecordParser() const {
  if (id_ == kAppDataRecordId) return MakeObject<CuxZRCAppDataParser>();
  Ref<Block> parser = NewInstance<Block>(ClassId::XMPParser);
  SetXmpPaddingUnit(*parser, kXmpRecordPaddingUnit);
  return parser;
}

void CuxOptionalAppDataBlockNode::Init(CuxStream_i& source, u64 base, Extent area) {
  Plain::Init(source, base, area);
  Ref<Block> parser = CreateRecordParser();
  const Result result = InitAt(*parser, source, base, area);
  // ParseResultFailed is how an app-data block answers a repeated id.
  unparsable_ = Failed(result) && (IsContentFailure(result) || result == ParseResultFailed);
  if (unparsable_) return;
  Check(result);
  parser_ = std::move(parser);
}

Result CuxOptionalAppDataBlockNode::GetValueAt(const RecordRequest& request, CuxVariant_i& out) {
  if (!parser_) return Plain::GetValueAt(request, out);
  return SelectsBlock(request) ? parser_->GetValueAt(request.path, &out) : ParseResultOutOfRange;
}

Result CuxOptionalAppDataBlockNode::SetValueAt(const RecordRequest& request, CuxVariant_i& value) {
  const bool sets_part = request.GoesBelow() || !request.indexes.empty();
  if (unparsable_ && !IsRemoved() && sets_part) return Plain::SetValueAt(request, value);
  if (!SelectsBlock(request)) return ParseResultOutOfRange;
  if (!request.GoesBelow()) {
    Replace(value);
    return ResultOk;
  }
  if (!parser_ || IsRemoved()) return SetInNewParser(request.path, value);
  return parser_->SetValueAt(request.path, &value);
}

Result CuxOptionalAppDataBlockNode::SetInNewParser(CuxPathBlockList_i* path, CuxVariant_i& value) {
  Ref<Block> parser = CreateRecordParser();
  if (id_ == Key::OptionalXmp) Check(parser->SetMinimumLength(kNewXmpRecordLength));
  const Result result = parser->SetValueAt(path, &value);
  if (result == ResultOk) Adopt(std::move(parser), true);
  return result;
}

void CuxOptionalAppDataBlockNode::Replace(CuxVariant_i& value) {
  Require(ShapeOf(value).IsBytesOrObject(), ParseResultBadValueType);
  const Ref<CuxMemoryStream_i> bytes = VariantToStream(value);
  Ref<Block> parser = CreateRecordParser();
  Check(InitOnWhole(*parser, *bytes));
  Adopt(std::move(parser), SizeOf(*bytes) != placement_.length);
}

void CuxOptionalAppDataBlockNode::Adopt(Ref<Block> parser, bool size_changed) {
  parser_ = std::move(parser);
  unparsable_ = false;
  flags_ = {.modified = true, .size_changed = flags_.size_changed || size_changed};
}

Result CuxOptionalAppDataBlockNode::RemoveAt(const RecordRequest& request) {
  if (!parser_) return Plain::RemoveAt(request);
  if (!SelectsBlock(request)) return ParseResultOutOfRange;
  if (request.GoesBelow()) return parser_->RemoveAt(request.path);
  flags_.MarkRemoved();
  parser_.Reset();
  return ResultOk;
}

Result CuxOptionalAppDataBlockNode::GetChildNamesAt(const RecordRequest& request,
                                                    CuxVariant_i& names) {
  if (!parser_) return Plain::GetChildNamesAt(request, names);
  if (!SelectsBlock(request)) return ParseResultOutOfRange;
  return parser_->GetChildNamesAt(request.path, &names);
}

bool CuxOptionalAppDataBlockNode::ExistsAt(const RecordRequest& request) {
  if (!parser_) return Plain::ExistsAt(request);
  return SelectsBlock(request) && ExistsIn(*parser_, request.path);
}

std::optional<u64> CuxOptionalAppDataBlockNode::GetOffsetOf(CuxPathBlockList_i* path) {
  if (!parser_) return Plain::GetOffsetOf(path);
  return OffsetIn(*parser_, path);
}

ChangeFlags CuxOptionalAppDataBlockNode::Flags() const {
  ChangeFlags flags = flags_;
  if (parser_) flags |= FlagsOf(*parser_);
  return flags;
}

Ref<Status> CuxOptionalAppDataBlockNode::GetModificationStatus() const {
  Ref<Status> status = Plain::GetModificationStatus();
  if (parser_) AddStatusOf(*parser_, *status);
  return status;
}

void CuxOptionalAppDataBlockNode::SetModificationStatus(Status& status) {
  Plain::SetModificationStatus(status);
  if (parser_) ApplyStatus(*parser_, ChildStatus(status, 0));
}

void CuxOptionalAppDataBlockNode::LoadAll() {
  if (parser_) Check(parser_->LoadAll());
  if (unparsable_) Plain::LoadAll();
}

u64 CuxOptionalAppDataBlockNode::RecordSize() const {
  return parser_ ? RecordHeader::kSize + WrittenSizeOf(*parser_) : Plain::RecordSize();
}

void CuxOptionalAppDataBlockNode::Write(CuxStream_i& target, std::optional<u64> base) {
  if (!parser_) return Plain::Write(target, base);
  WriteHeader(target, WrittenSizeOf(*parser_));
  const auto write = [&] { Check(parser_->WriteAt(&target, base.value_or(0), nullptr)); };
  if (base) {
    placement_.Record(target, *base, write);
  } else {
    write();
    Check(parser_->DropWriteRecords(Drop::Newest));
  }
}

void CuxOptionalAppDataBlockNode::WriteInPlace(CuxStream_i& stream) {
  if (!parser_) return Plain::WriteInPlace(stream);
  if (!flags_.modified) return Check(parser_->WriteInPlace(&stream));
  // A parser that replaced the record's own has no place in the file yet.
  Require(WrittenSizeOf(*parser_) == placement_.length, ParseResultNotOpened);
  SeekTo(stream, placement_.Start());
  Check(parser_->WriteAt(&stream, placement_.base, nullptr));
}

void CuxOptionalAppDataBlockNode::Rebase(CuxStream_i* stream, u64 base) {
  if (parser_) Check(parser_->Rebase(stream, base));
  Plain::Rebase(stream, base);
}

void CuxOptionalAppDataBlockNode::DropWriteRecords(Drop how) {
  Plain::DropWriteRecords(how);
  if (parser_) Check(parser_->DropWriteRecords(how));
}

}  // namespace cux::trailer
