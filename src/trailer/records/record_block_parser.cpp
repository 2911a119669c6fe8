#include "trailer/records/record_block_parser.h"

#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/io/work_stream.h"
#include "runtime/value/values.h"

namespace cux::trailer {
namespace {

constexpr u32 kMaxAddressableId = 255;

RecordRequest RequestAt(CuxPathBlockList_i* path, const PathStep& step) {
  RecordRequest request{path, step.Indexes()};
  if (step.HasIndexes() && request.indexes.front() == kAllIndexes) request.indexes.clear();
  return request;
}

}  // namespace

void RecordBlockParser::Reset() {
  records_.clear();
  records_added_ = false;
  flags_ = {};
  placement_ = {};
}

Result RecordBlockParser::CheckStep(const PathStep& step) const {
  if (!traits_.nests && !step.IsLast()) return ParseResultNotFound;
  const bool in_range = step.Occurrence() == 0 && step.KeyValue() <= kMaxAddressableId;
  return in_range ? ResultOk : ParseResultOutOfRange;
}

RecordNode* RecordBlockParser::FindRecordNode(u32 id) const {
  const auto found = records_.find(id);
  return found == records_.end() || found->second->IsRemoved() ? nullptr : found->second.get();
}

template <class Operation>
Result RecordBlockParser::OnRecord(CuxPathBlockList_i* path, const PathStep& step,
                                   Operation&& operation) {
  if (const Result result = CheckStep(step); Failed(result)) return result;
  RecordNode* record = FindRecordNode(step.KeyValue());
  return record ? operation(*record, RequestAt(path, step)) : ParseResultNotFound;
}

Result RecordBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      SetObject(out, *Clone());
      return ResultOk;
    }
    return OnRecord(path, step, [&](RecordNode& record, const RecordRequest& request) {
      return record.GetValueAt(request, out);
    });
  });
}

Result RecordBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return ParseResultNotImplemented;
    Check(CheckStep(step));
    const u32 id = step.KeyValue();
    const auto found = records_.find(id);
    const bool updates =
        found != records_.end() && (traits_.update_revives || !found->second->IsRemoved());
    if (!updates && ReadOptionFlag(path)) return ParseResultNotCreated;
    if (found == records_.end()) return AddRecord(id, RequestAt(path, step), new_value);
    return found->second->SetValueAt(RequestAt(path, step), new_value);
  });
}

Result RecordBlockParser::AddRecord(u32 id, const RecordRequest& request, CuxVariant_i& value) {
  std::unique_ptr<RecordNode> record = CreateRecordNode(id);
  if (const Result result = record->InitFromValue(request, value); result != ResultOk) {
    return result;
  }
  records_.emplace(id, std::move(record));
  records_added_ = true;
  return ResultOk;
}

Result RecordBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      flags_.MarkRemoved();
      return ResultOk;
    }
    return OnRecord(path, step, [](RecordNode& record, const RecordRequest& request) {
      return record.RemoveAt(request);
    });
  });
}

Result RecordBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return SetNames(out, RecordNames());
    if (!traits_.nests) return ParseResultNotImplemented;
    return OnRecord(path, step, [&](RecordNode& record, const RecordRequest& request) {
      return record.GetChildNamesAt(request, out);
    });
  });
}

std::vector<std::u16string> RecordBlockParser::RecordNames() const {
  std::vector<std::u16string> listed;
  for (const auto& [id, record] : records_) {
    if (!record->IsRemoved()) listed.push_back(GetElementName(id, traits_.names_parent));
  }
  return listed;
}

Result RecordBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    Required(exists) = !flags_.removed && !step;
    if (flags_.removed || !step || step.Occurrence() != 0) return ResultOk;
    const Result result =
        OnRecord(path, step, [&](RecordNode& record, const RecordRequest& request) {
          *exists = record.ExistsAt(request);
          return ResultOk;
        });
    return result == ParseResultNotFound ? ResultOk : result;
  });
}

Result RecordBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    Required(offset) = 0;
    Required(found) = false;
    if (flags_.removed) return;
    std::optional<u64> result = placement_.LatestOffset();
    if (const PathStep step(path); step) {
      Require(step.KeyValue() <= kMaxAddressableId, ParseResultOutOfRange);
      RecordNode* record = FindRecordNode(step.KeyValue());
      result = record ? record->GetOffsetOf(path) : std::nullopt;
      if (!result) return;
      *result += RecordOrigin();
    }
    *offset = static_cast<u32>(*result);
    *found = true;
  });
}

ChangeFlags RecordBlockParser::Flags() const {
  ChangeFlags flags = flags_;
  flags.size_changed |= records_added_;
  for (const auto& [id, record] : records_) flags |= record->Flags();
  return flags;
}

Result RecordBlockParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] { Flags().RaiseIn(modified, size_changed, removed); });
}

Result RecordBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status =
        NewStatus(traits_.status_kind, {.size_changed = records_added_, .removed = flags_.removed});
    for (const auto& [id, record] : records_) {
      Check(status->AddChild(record->GetModificationStatus().Get()));
    }
    return status;
  });
}

Result RecordBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags flags = StatusFlags(Required(status), traits_.status_kind);
    records_added_ |= flags.size_changed;
    flags_.removed |= flags.removed;
    for (u32 i = 0; const Ref<Status> child = ChildStatus(*status, i); ++i) {
      const auto found = records_.find(child->GetKind());
      if (found != records_.end()) found->second->SetModificationStatus(*child);
    }
  });
}

Result RecordBlockParser::LoadAll() {
  return ParserBoundary([&] {
    for (const auto& [id, record] : records_) record->LoadAll();
  });
}

u64 RecordBlockParser::RecordsSize() const {
  u64 size = 0;
  for (const auto& [id, record] : records_) {
    if (!record->IsRemoved()) size += record->RecordSize();
  }
  return size;
}

void RecordBlockParser::WriteRecords(CuxStream_i& target, std::optional<u64> base) {
  for (const auto& [id, record] : records_) {
    if (!record->IsRemoved()) record->Write(target, base);
  }
}

void RecordBlockParser::WriteThroughStore(CuxStream_i& target, std::optional<u64> base) {
  const u64 position = PositionOf(target);
  const Ref<CuxStream_i> store = CreateWorkStream(WorkStreamKind::Memory, WrittenSizeOf(*this));
  Build(*store, base);
  SeekTo(target, position);
  CopyRange(*store, 0, PositionOf(*store), target);
}

Result RecordBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    WriteThroughStore(*target, std::nullopt);
  });
}

Result RecordBlockParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    Require(!Flags().size_changed, ParseResultNotOpened);
    Check(DropWriteRecords(Drop::All));
    for (const auto& [id, record] : records_) {
      if (record->Flags().modified) record->WriteInPlace(target);
    }
  });
}

Result RecordBlockParser::DropWriteRecords(Drop how) {
  return ParserBoundary([&] {
    placement_.writes.Forget(how);
    for (const auto& [id, record] : records_) record->DropWriteRecords(how);
  });
}

void RecordBlockParser::RebaseRecords(CuxStream_i* stream, u64 base) {
  // A block that was removed has left no record in the file.
  if (flags_.removed) records_.clear();
  records_added_ = false;
  flags_ = {};
  std::erase_if(records_, [](const auto& entry) { return entry.second->IsRemoved(); });
  for (const auto& [id, record] : records_) record->Rebase(stream, base);
}

}  // namespace cux::trailer
