/*
 * Passes path requests on to the segment's parser and keeps for itself what concerns the segment
 * as a whole: its marker, and flags that tell whether it is new or removed. Flags and status merge
 * both sources, so an edit deep in the parser shows up at the node. Some markers are shared by
 * several segments, and there a path that ends at the node means raw bytes rather than the
 * parser's content.
 */
#include "jpeg/nodes/marker_block_node.h"

#include "jpeg/markers.h"
#include "jpeg/segments/segment_interfaces.h"
#include "paths/model/path_step.h"

namespace cux::jpeg {
namespace {

Ref<CuxBaseJPEGMarkerParsePrivate_i> SegmentsOf(Block& parser) {
  return Query<CuxBaseJPEGMarkerParsePrivate_i>(parser);
}

}  // namespace

CuxJPEGMarkerBlockNode::CuxJPEGMarkerBlockNode(u16 marker, Ref<Block> parser, Origin origin)
    : SegmentNode(marker), parser_(std::move(parser)) {
  // A segment made by an edit has no room in the source, so it must never pass for one that can be
  // written in place.
  if (origin == Origin::Edit) flags_.MarkResized();
}

bool CuxJPEGMarkerBlockNode::GoesDeeper(u32 marker, CuxPathBlockList_i* path) {
  // An empty path gives no step, so "/app13" and "/app13/irb" both stop here, while anything
  // behind "irb" goes on.
  const PathStep step(path);
  // "/app13/irb" is another name of "/app13".
  return step && !(marker == kApp13 && step.Is(Key::Irb) && step.IsLast());
}

Result CuxJPEGMarkerBlockNode::AppendSegment(u32 length, CuxStream_i& stream) {
  return SegmentsOf(*parser_)->AppendSegment(length, &stream);
}

Result CuxJPEGMarkerBlockNode::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i& value, i32 part) {
  if (IsSharedApp(marker_) && !GoesDeeper(marker_, path)) {
    return SegmentsOf(*parser_)->GetSegmentData(part, &value);
  }
  return parser_->GetValueAt(path, &value);
}

Result CuxJPEGMarkerBlockNode::ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong& out) {
  // A path that ends at a shared segment reads its bytes.
  if (IsSharedApp(marker_) && !GoesDeeper(marker_, path)) {
    // GetValueAt answers the same path with raw bytes, to which no note applies.
    out = {};
    return ResultOk;
  }
  return SegmentsOf(*parser_)->ReadNoteLongAt(path, &out);
}

Result CuxJPEGMarkerBlockNode::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return parser_->SetValueAt(path, &Required(value));
}

Result CuxJPEGMarkerBlockNode::RemoveAt(CuxPathBlockList_i* path) {
  if (GoesDeeper(marker_, path)) {
    const Result result = parser_->RemoveAt(path);
    // The node goes only once its parser reports itself removed; until then the parser carries the
    // change in its own flags.
    if (Failed(result) || !WasRemoved(*parser_)) return result;
  } else if (IsSharedApp(marker_)) {
    return ParseResultNotImplemented;
  }
  flags_.MarkRemoved();
  return ResultOk;
}

Result CuxJPEGMarkerBlockNode::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i& names) {
  return parser_->GetChildNamesAt(path, &names);
}

Result CuxJPEGMarkerBlockNode::ExistsAt(CuxPathBlockList_i* path, bool& exists) {
  return parser_->ExistsAt(path, &exists);
}

Result CuxJPEGMarkerBlockNode::GetOffsetOf(CuxPathBlockList_i* path, u32& offset, bool& found) {
  return parser_->GetOffsetOf(path, &offset, &found);
}

ChangeFlags CuxJPEGMarkerBlockNode::GetModifiedFlags() const {
  ChangeFlags flags = flags_;
  // A removed node leaves its parser out, since edits made before the removal no longer count.
  if (!IsRemoved()) flags |= FlagsOf(*parser_);
  return flags;
}

Ref<Status> CuxJPEGMarkerBlockNode::GetModificationStatus() const {
  Ref<Status> status = SegmentNode::GetModificationStatus();
  AddStatusOf(*parser_, *status);
  return status;
}

void CuxJPEGMarkerBlockNode::SetModificationStatus(Status& status) {
  SegmentNode::SetModificationStatus(status);
  // Child 0 is the parser's status, the one that GetModificationStatus adds; both methods must
  // keep to that order.
  ApplyStatus(*parser_, ChildStatus(status, 0));
}

u32 CuxJPEGMarkerBlockNode::GetSegmentCount() const {
  u32 count = 1;
  if (IsSharedApp(marker_)) Check(SegmentsOf(*parser_)->GetSegmentCount(&count));
  return count;
}

u64 CuxJPEGMarkerBlockNode::GetSize() const {
  // Every segment repeats the header: data spread over 3 segments costs 3 headers on top of the
  // parser's size.
  return WrittenSizeOf(*parser_) + u64{GetSegmentCount()} * kSegmentHeaderSize;
}

void CuxJPEGMarkerBlockNode::WriteInPlace(CuxStream_i& stream) {
  const ChangeFlags flags = GetModifiedFlags();
  Require(!flags.size_changed, ParseResultNotOpened);
  if (flags.Any()) Check(parser_->WriteInPlace(&stream));
}

void CuxJPEGMarkerBlockNode::WriteAt(CuxStream_i& store) {
  u32 written_offset = 0;
  Check(parser_->WriteAt(&store, 0, &written_offset));
}

}  // namespace cux::jpeg
