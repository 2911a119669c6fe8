#pragma once

#include "jpeg/nodes/segment_node.h"
#include "paths/parsers/stored_bytes.h"

namespace cux::jpeg {

/// A segment whose payload is opaque. That of SOS is all up to the EOI, its length field included.
class CuxJPEGMarkerNode final : public SegmentNode {
 public:
  /// A new, empty segment.
  explicit CuxJPEGMarkerNode(u16 marker);
  /// A segment of the JPEG that starts at `base`, from which `payload` counts.
  CuxJPEGMarkerNode(u16 marker, CuxStream_i& source, u64 base, Extent payload);

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i& value, i32 part) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i& names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool& exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32& offset, bool& found) override;

  u64 GetSize() const override;
  void LoadAll() override { payload_.Load(); }
  void WriteInPlace(CuxStream_i& stream) override;
  void WriteAt(CuxStream_i& store) override;
  void DropWriteRecords(Drop how) override { placement_.writes.Forget(how); }

 private:
  bool HasPayload() const;
  bool HasLengthField() const;

  StoredBytes payload_;
  Placement placement_;
};

}  // namespace cux::jpeg
