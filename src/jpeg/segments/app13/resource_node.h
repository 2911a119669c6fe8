#pragma once

#include "paths/changes/placement.h"
#include "paths/changes/status.h"
#include "paths/codecs/image_resource.h"

namespace cux::jpeg {

/// One image resource of an APP13 segment. Its data is either bytes or an IPTC parser.
class CuxJPEGAPP13DataNode {
 public:
  /// `placement` is that of the data; a new resource has none.
  CuxJPEGAPP13DataNode(ImageResourceHeader header, Bytes data, Placement placement = {});
  CuxJPEGAPP13DataNode(ImageResourceHeader header, Ref<Block> iptc);

  u16 Id() const { return header_.id; }
  bool IsRemoved() const { return iptc_ ? WasRemoved(*iptc_) : flags_.removed; }
  ChangeFlags Changes() const;

  // The path stands behind the resource's own element.
  Result GetValue(CuxPathBlockList_i& path, CuxVariant_i& out) const;
  Result SetValue(CuxPathBlockList_i& path, CuxVariant_i& value);
  Result Remove(CuxPathBlockList_i& path);
  Result GetChildNames(CuxPathBlockList_i& path, CuxVariant_i& out) const;
  Result Exists(CuxPathBlockList_i& path, bool& exists) const;
  Result GetOffsetOf(CuxPathBlockList_i& path, u32* offset, bool* found) const;

  Ref<Status> GetModificationStatus() const;
  /// A status of another kind is passed over.
  void SetModificationStatus(Status& status);

  /// Of header, data and padding.
  u64 RecordSize() const { return CurrentHeader().RecordSize(); }
  /// Appends a copy of the record.
  void AppendTo(Bytes& out) const;
  /// Writes the record at the stream's position and notes where its data went.
  void WriteRecord(CuxStream_i& target, u64 base);
  void WriteInPlace(CuxStream_i& stream) const;
  void DropWriteRecords(Drop how);

 private:
  ImageResourceHeader CurrentHeader() const;

  ImageResourceHeader header_;
  Ref<Block> iptc_;
  Bytes data_;
  Placement placement_;
  ChangeFlags flags_;
};

}  // namespace cux::jpeg
