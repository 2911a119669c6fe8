/*
 * Keeps a payload as plain bytes, which come either from a range of the source or from a value
 * that was set. The flags decide how it can be saved: WriteInPlace overwrites a payload of
 * unchanged length, WriteAt writes the whole segment anew and records the new place.
 */
#include "jpeg/nodes/marker_node.h"

#include "jpeg/segments/segment_writer.h"
#include "paths/model/path_step.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

/// The payload is named by the segment alone, or by "unknown" behind it.
bool GoesDeeper(CuxPathBlockList_i* path) {
  const PathStep step(path);
  return step && !(step.Is(Key::UnknownSegment) && step.IsLast());
}

}  // namespace

CuxJPEGMarkerNode::CuxJPEGMarkerNode(u16 marker) : SegmentNode(marker) { flags_.MarkResized(); }

CuxJPEGMarkerNode::CuxJPEGMarkerNode(u16 marker, CuxStream_i& source, u64 base, Extent payload)
    : SegmentNode(marker),
      payload_(source, {base + payload.offset, payload.length}),
      placement_{base, payload.offset, payload.length, {}} {}

bool CuxJPEGMarkerNode::HasPayload() const { return marker_ != kSoi && marker_ != kEoi; }

// The length field of SOS is already part of its payload, so it must be neither written nor
// counted again.
bool CuxJPEGMarkerNode::HasLengthField() const { return HasPayload() && marker_ != kSos; }

Result CuxJPEGMarkerNode::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i& value, i32 /*part*/) {
  if (!HasPayload()) return ParseResultNotImplemented;
  if (GoesDeeper(path)) return ParseResultNotFound;
  payload_.Get(VariantType::Undefined, value);
  return ResultOk;
}

Result CuxJPEGMarkerNode::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (GoesDeeper(path)) return ParseResultNotFound;
  if (!HasPayload()) {
    // SOI and EOI can be set only to nothing, which succeeds and changes nothing.
    const bool is_empty = !value || ShapeOf(*value).type == VariantType::Empty;
    return is_empty ? ResultOk : ParseResultBadValueType;
  }
  payload_ = StoredBytes(OpaqueBytesOf(Required(value)));
  flags_.modified = true;
  // The flag stays once set: after 10 bytes become 12 and then 10 again, the node still counts as
  // resized.
  flags_.size_changed |= payload_.Size() != placement_.length;
  return ResultOk;
}

Result CuxJPEGMarkerNode::RemoveAt(CuxPathBlockList_i* path) {
  if (GoesDeeper(path)) return ParseResultNotFound;
  flags_.MarkRemoved();
  return ResultOk;
}

Result CuxJPEGMarkerNode::GetChildNamesAt(CuxPathBlockList_i* /*path*/, CuxVariant_i& /*names*/) {
  return ParseResultNotImplemented;
}

Result CuxJPEGMarkerNode::ExistsAt(CuxPathBlockList_i* path, bool& exists) {
  exists = !GoesDeeper(path);
  return ResultOk;
}

Result CuxJPEGMarkerNode::GetOffsetOf(CuxPathBlockList_i* path, u32& offset, bool& found) {
  // Stricter than GoesDeeper: a path with "unknown" behind the segment has a value, but no offset.
  found = !path || !path->Current();
  if (found) offset = Narrow<u32>(placement_.LatestOffset());
  return ResultOk;
}

u64 CuxJPEGMarkerNode::GetSize() const {
  return (HasLengthField() ? kSegmentHeaderSize : kMarkerSize) + payload_.Size();
}

void CuxJPEGMarkerNode::WriteInPlace(CuxStream_i& stream) {
  Require(!flags_.size_changed, ParseResultNotOpened);
  if (!flags_.modified) return;
  // A node that got its flag from a status still reads from the stream that it is to write to.
  payload_.Load();
  // The seek must follow the load, which may move this very stream.
  SeekTo(stream, placement_.Start());
  payload_.WriteTo(stream);
}

void CuxJPEGMarkerNode::WriteAt(CuxStream_i& store) {
  if (HasLengthField()) {
    WriteSegmentHeader(store, marker_, payload_.Size());
  } else {
    WriteMarker(store, marker_);
  }
  // The header has to be out by now, since the placement tells where the payload starts, not the
  // marker.
  placement_.Record(store, 0, [&] { payload_.WriteTo(store); });
}

}  // namespace cux::jpeg
