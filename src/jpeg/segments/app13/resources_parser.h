#pragma once

#include "jpeg/segments/app13/resource_node.h"
#include "jpeg/segments/marker_parser.h"

namespace cux::jpeg {

/// The image resources of one APP13 segment, addressed by id; "iim" is the IPTC data. The records
/// are read on first use, and an unchanged segment is copied as it is.
class CuxJPEGAPP13Parser : public CuxJPEGMarkerParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 protected:
  CuxJPEGAPP13Parser();

 private:
  using Resource = CuxJPEGAPP13DataNode;

  ChangeFlags Changes() override;
  u64 PayloadSize() override;

  /// Whether the payload in the stream is still the block.
  bool IsAsRead() { return stream_ && !Changes().Any(); }
  void CopyPayload(CuxStream_i& target);
  void ParsePayload();
  Resource ReadResource(const ImageResourceHeader& header, u64 data_offset);
  void ForgetResources();

  /// The first with this id, even a removed one; or null.
  Resource* FindResource(u32 id);
  /// The one that `step` names; or null.
  Resource* FindLiveResource(const PathStep& step);
  /// Hands the resource that `step` names to `request`, or tells why there is none.
  template <class Request>
  Result WithResource(const PathStep& step, Request&& request);

  std::vector<std::u16string> ListResourceNames();
  Result SetIptcValue(const PathStep& step, CuxPathBlockList_i& path, CuxVariant_i& value);
  Result SetResourceValue(const PathStep& step, CuxPathBlockList_i& path, CuxVariant_i& value);
  /// In the place of the first one with its id, or else last.
  void PutResource(Resource resource);

  /// As read.
  Bytes payload_;
  std::vector<Resource> resources_;
  /// The bytes from the first record that does not fit the payload. It may go on in the next
  /// segment, so they are always written last.
  ByteView tail_;
};

}  // namespace cux::jpeg
