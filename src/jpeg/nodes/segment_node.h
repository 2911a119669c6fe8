#pragma once

#include "paths/changes/status.h"

namespace cux::jpeg {

class CuxJPEGMarkerBlockNode;

/// A segment as the JPEG root holds it. Paths stand at the first element below the segment's own.
/// A node that is removed is only asked for its flags.
class SegmentNode {
 public:
  SegmentNode(const SegmentNode&) = delete;
  SegmentNode& operator=(const SegmentNode&) = delete;
  virtual ~SegmentNode() = default;

  /// `part` picks one of the segments that the node stands for; a negative one is the first.
  virtual Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i& value, i32 part) = 0;
  virtual Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) = 0;
  virtual Result RemoveAt(CuxPathBlockList_i* path) = 0;
  virtual Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i& names) = 0;
  virtual Result ExistsAt(CuxPathBlockList_i* path, bool& exists) = 0;
  /// HostedRoot::ReadNoteLongAt; a node tells nothing unless its parser does.
  virtual Result ReadNoteLongAt(CuxPathBlockList_i* /*path*/, NoteLong& out) {
    out = {};
    return ResultOk;
  }
  /// Counts from the start of the JPEG, and tells of the newest write if there is one.
  virtual Result GetOffsetOf(CuxPathBlockList_i* path, u32& offset, bool& found) = 0;

  /// This node where it has a parser, or else null.
  virtual CuxJPEGMarkerBlockNode* AsBlockNode() { return nullptr; }

  virtual ChangeFlags GetModifiedFlags() const { return flags_; }
  bool IsRemoved() const { return flags_.removed; }
  virtual Ref<Status> GetModificationStatus() const { return NewStatus(marker_, flags_); }
  virtual void SetModificationStatus(Status& status) { flags_ |= StatusFlags(status, marker_); }

  /// How many segments WriteAt writes.
  virtual u32 GetSegmentCount() const { return 1; }
  /// How many bytes WriteAt writes, markers and length fields included.
  virtual u64 GetSize() const = 0;
  virtual void LoadAll() = 0;
  virtual void SetFormatCode(u32 /*code*/) {}

  /// Writes edits of unchanged size into a stream that has the layout of the source.
  virtual void WriteInPlace(CuxStream_i& stream) = 0;
  /// Writes whole segments at the position of a store that begins with the JPEG.
  virtual void WriteAt(CuxStream_i& store) = 0;
  virtual void DropWriteRecords(Drop how) = 0;

 protected:
  explicit SegmentNode(u16 marker) : marker_(marker) {}

  u16 marker_;
  ChangeFlags flags_;
};

}  // namespace cux::jpeg
