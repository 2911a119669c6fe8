/*
 * Serves a heap of tagged records by path, and writes their changes to wherever the heap lies in a
 * target. The content is read once, the table of records is built from it, and a record gets its
 * node when it is first asked for. Nodes are given slices of that content, and a nested heap is a
 * parser of its own over such a slice. Flags, statuses and written changes are all gathered from
 * the nodes made so far, since a record without a node has not been edited.
 */
#include "zrw/heap/image_prop_parser.h"

#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"
#include "zrw/heap/heap_directory.h"
#include "zrw/records/ansi_text_node.h"
#include "zrw/records/model_name_node.h"
#include "zrw/records/sub_heap_node.h"

namespace cux::zrw {

Result CuxImagePropBlockParser::Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) {
  return ParserBoundary([&] {
    Check(CuxOffsetTableBlockParser::Init(stream, order, base, length));
    // A host can move a heap by moving the base.
    placement_.base = base;
    placement_.offset -= base;
    // Whatever an earlier Init left behind describes other bytes, so it is dropped here and built
    // again on demand.
    records_.clear();
    table_.reset();
    content_.reset();
  });
}

Result CuxImagePropBlockParser::SetContainerHeader(const u8* header) {
  if (!header) return ParseResultNullArgument;
  // The header is copied, so the caller's buffer need not outlive the call. A second header
  // replaces the first.
  std::copy_n(header, kHeapContainerHeaderSize, container_header_.emplace().begin());
  return ResultOk;
}

ByteSpan CuxImagePropBlockParser::Content(Result when_short) {
  // The view is over `storage_` here, but over the outer heap's bytes in a nested heap, which has
  // it set from the start. `when_short` matters only to the call that does the reading.
  if (!content_) {
    storage_ = ReadRange(*stream_, placement_.Start(), placement_.length, when_short);
    content_ = storage_;
  }
  return *content_;
}

const RecordTable& CuxImagePropBlockParser::Table() {
  Require(parsed_, ParseResultNotOpened);
  if (!table_) {
    // The content is asked for first because a nested heap has no stream to measure. A heap that
    // runs past the end of its stream gets a default table instead of a failed read.
    const bool whole = content_ || Fits(placement_.Start(), placement_.length, SizeOf(*stream_));
    table_ = whole ? RecordTable::Read(Content(ParseResultBadFormat), byte_order_, depth_)
                   : RecordTable();
  }
  return *table_;
}

RecordNode* CuxImagePropBlockParser::GetRecordNode(u32 tag) {
  const auto& values = Table().values;
  // The limit is tested before the cast, which would otherwise turn 0x10005 into tag 5. Null is
  // returned for an unknown tag and for one that the table lists without an extent.
  const auto entry = tag <= kMaxTag ? values.find(static_cast<u16>(tag)) : values.end();
  if (entry == values.end() || !entry->second) return nullptr;
  const auto& [own_tag, extent] = *entry;
  auto record = records_.find(own_tag);
  if (record == records_.end()) {
    const ByteSpan value = Slice(Content(), extent->offset, extent->length);
    auto node = IsSubHeap(own_tag) ? CreateSubHeapNode(own_tag, value)
                                   : CreateRecordEntryNode(own_tag, value);
    // The offset within the heap is kept beside the node, for WriteChanges to find the record's
    // place in a target.
    record = records_.emplace(own_tag, Record{extent->offset, std::move(node)}).first;
  }
  return record->second.node.get();
}

std::unique_ptr<RecordNode> CuxImagePropBlockParser::CreateRecordEntryNode(u16 tag,
                                                                           ByteSpan value) const {
  switch (tag) {
    case kUserCommentTag:
      return std::make_unique<CuxRecordEntryUserCommnetNode>(tag, value, byte_order_);
    case kModelNameTag:
      return std::make_unique<CuxRecordEntryModelNameNode>(tag, value, byte_order_);
    case kAnsiTextTag:
      return std::make_unique<CuxRecordEntryOSdefaultStrNode>(tag, value, byte_order_);
    default:
      return std::make_unique<CuxRecordEntryNode>(tag, value, byte_order_);
  }
}

std::unique_ptr<RecordNode> CuxDeConfigurationBlockParser::CreateRecordEntryNode(
    u16 tag, ByteSpan value) const {
  // The tags that get special nodes in the base class are plain records here. Nested heaps are not
  // affected, as GetRecordNode sorts them out before it calls this.
  return std::make_unique<CuxRecordEntryNode>(tag, value, byte_order_);
}

std::unique_ptr<RecordNode> CuxImagePropBlockParser::CreateSubHeapNode(u16 tag, ByteSpan bytes) {
  Ref<CuxImagePropBlockParser> heap = tag == Key::DeConfiguration
                                          ? MakeObject<CuxDeConfigurationBlockParser>()
                                          : MakeObject<CuxImagePropBlockParser>();
  // These fields take the place of Init, as the bytes are in memory already. Without `content_`
  // the heap would try to read from a stream that it does not have, and without `parsed_` Table
  // and Clone would refuse to work.
  heap->content_ = bytes;
  heap->placement_.length = bytes.size();
  heap->byte_order_ = byte_order_;
  heap->depth_ = depth_ + 1;
  heap->parsed_ = true;
  return std::make_unique<SubHeapNode>(std::move(heap));
}

RecordNode* CuxImagePropBlockParser::NodeAt(const PathStep& step) {
  Require(step.Occurrence() == 0 && step.KeyValue() <= kMaxTag, ParseResultOutOfRange);
  return GetRecordNode(step.KeyValue());
}

Result CuxImagePropBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    const PathStep step(path);
    if (!step) {
      // The client gets a copy with a stream of its own, not this parser.
      SetObject(out, *Clone());
      return ResultOk;
    }
    RecordNode* node = NodeAt(step);
    // A removed record keeps its node, so the node has to be asked before it may answer.
    return node && !node->IsRemoved() ? node->GetValueAt(step, out) : ParseResultNotFound;
  });
}

Result CuxImagePropBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    const PathStep step(path);
    RecordNode* node = step ? NodeAt(step) : nullptr;
    // Only records that the heap already has can be set; there is no way to add one here.
    if (!node) return ParseResultNotImplemented;
    Require(!Table().entangled.contains(static_cast<u16>(step.KeyValue())), ParseResultBadFormat);
    return node->SetValueAt(step, new_value);
  });
}

Result CuxImagePropBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    const PathStep step(path);
    if (!step) return SetNames(out, ChildNames());
    RecordNode* node = NodeAt(step);
    return node ? node->GetChildNamesAt(step, out) : ParseResultNotFound;
  });
}

std::vector<std::u16string> CuxImagePropBlockParser::ChildNames() {
  // A listing needs the complete table, whereas a single record can be reached in an incomplete
  // one.
  Require(Table().complete, ParseResultBadFormat);
  std::vector<std::u16string> listed;
  for (const auto& [tag, extent] : Table().values) {
    // Looking in `records_` directly keeps a listing from making nodes.
    const auto record = records_.find(tag);
    if (record != records_.end() && record->second.node->IsRemoved()) continue;
    listed.push_back(GetElementName(tag, ElementId::None));
  }
  return listed;
}

Result CuxImagePropBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    Require(parsed_, ParseResultNotOpened);
    const PathStep step(path);
    Required(exists) = !step;
    // A later occurrence is answered with "no" here, before NodeAt would fail with
    // ParseResultOutOfRange.
    if (!step || step.Occurrence() != 0) return;
    RecordNode* node = NodeAt(step);
    *exists = node && !node->IsRemoved() && node->ExistsAt(step);
  });
}

Result CuxImagePropBlockParser::LoadAll() {
  return ParserBoundary([&] {
    Require(Table().complete, ParseResultBadFormat);
    for (const auto& [tag, extent] : Table().values) {
      RecordNode* node = GetRecordNode(tag);
      // A tag without an extent has no node, so loading fails even though the table is complete.
      if (!node) Fail(ParseResultBadFormat);
      node->LoadAll();
    }
  });
}

Result CuxImagePropBlockParser::GetModifiedFlags(bool* modified, bool* size_changed,
                                                 bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags;
    for (const auto& [tag, record] : records_) flags.modified |= record.node->IsChanged();
    flags.RaiseIn(modified, size_changed, removed);
  });
}

Result CuxImagePropBlockParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(Key::ImageProp, {});
    for (const auto& [tag, record] : records_) {
      Check(status->AddChild(record.node->GetModificationStatus().Get()));
    }
    return status;
  });
}

// Every heap's status is of one kind, so that of a nested heap finds no record here.
Result CuxImagePropBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    Require(Required(status).GetKind() == Key::ImageProp, ParseResultBadValueType);
    for (u32 i = 0; const Ref<Status> child = ChildStatus(*status, i); ++i) {
      // The kind of a child status is the record's tag. The node is made if need be, so a status
      // also reaches records that have not been read, and kinds that match no record are passed
      // over.
      if (RecordNode* node = GetRecordNode(child->GetKind())) node->SetModificationStatus(*child);
    }
  });
}

Result CuxImagePropBlockParser::GetSize32(u32* size) {
  return ParserBoundary([&] { Required(size) = Narrow<u32>(HeaderSize() + placement_.length); });
}

void CuxImagePropBlockParser::Write(CuxStream_i& target) {
  // Content may have to read from the very stream that is being written, which would move its
  // position. The position is therefore noted first and restored afterwards.
  const u64 position = PositionOf(target);
  const ByteView content = Content();
  SeekTo(target, position);
  if (container_header_) WriteExact(target, *container_header_);
  WriteExact(target, content);
}

Result CuxImagePropBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    Check(CuxOffsetTableBlockParser::WriteAt(stream, base, written_offset));
    // The stream now stands behind the content. With a base of 100 and 50 bytes of content that
    // end at 176, the content is noted at 26, past any container header.
    placement_.writes.Add({PositionOf(*stream) - placement_.length - base, placement_.length});
  });
}

Result CuxImagePropBlockParser::UpdateDirectory(CuxStream_i* stream, u32 base) {
  return ParserBoundary([&] {
    Require(parsed_, ParseResultNullArgument);
    // A copy that lies further on has a base that wraps around.
    const u64 start = placement_.Start();
    // With the heap at 0x100 and a copy at 0x300 the base is 0xFFFFFE00, and the difference cut to
    // 32 bits is 0x300 again. A base of 0 means the heap's own place.
    WriteChanges(Required(stream), base == 0 ? start : static_cast<u32>(start - base));
  });
}

void CuxImagePropBlockParser::WriteChanges(CuxStream_i& stream, u64 position) const {
  for (const auto& [tag, record] : records_) {
    // Record offsets count from the heap's start, so a record at 40 in a heap written at 1000 goes
    // to 1040.
    record.node->WriteChanges(stream, position + record.offset);
  }
}

void CuxImagePropBlockParser::ForgetChanges() {
  for (const auto& [tag, record] : records_) record.node->ForgetChanges();
}

Result CuxImagePropBlockParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    stream_ = &Required(stream);
    placement_.Rebase(base);
    // The content, the table and the nodes stay as they are; only the place and the record of
    // changes are renewed. The new stream must therefore hold this same heap at the new base.
    ForgetChanges();
  });
}

Ref<Block> CuxImagePropBlockParser::Clone() {
  Require(parsed_, ParseResultNotOpened);
  const Ref<CuxImagePropBlockParser> copy = MakeObject<CuxImagePropBlockParser>();
  copy->Bind(*NewMemoryStream(Content()), byte_order_, {0, placement_.length});
  copy->container_header_ = container_header_;
  copy->parser_type_ = parser_type_;
  copy->depth_ = depth_;
  // The status comes last: setting it looks up records, which reads the table from the bound
  // stream with the depth given above.
  ApplyStatus(*copy, StatusOf(*this));
  return copy;
}

}  // namespace cux::zrw
