#pragma once

#include "trailer/optional_data/optional_data_node.h"

namespace cux::trailer {

/// A record of the trailer whose data a hosted parser serves: the app-data block or the XMP packet.
/// Data from a file that the parser refuses stays plain bytes, so that it costs no other record.
class CuxOptionalAppDataBlockNode final : public CuxOptionalAppDataNode {
 public:
  using CuxOptionalAppDataNode::CuxOptionalAppDataNode;

  static bool Serves(u32 id);

  void Init(CuxStream_i& source, u64 base, Extent area) override;

  Result GetValueAt(const RecordRequest& request, CuxVariant_i& out) override;
  Result SetValueAt(const RecordRequest& request, CuxVariant_i& value) override;
  Result RemoveAt(const RecordRequest& request) override;
  Result GetChildNamesAt(const RecordRequest& request, CuxVariant_i& names) override;
  bool ExistsAt(const RecordRequest& request) override;
  std::optional<u64> GetOffsetOf(CuxPathBlockList_i* path) override;

  ChangeFlags Flags() const override;
  Ref<Status> GetModificationStatus() const override;
  void SetModificationStatus(Status& status) override;

  void LoadAll() override;
  u64 RecordSize() const override;
  void Write(CuxStream_i& target, std::optional<u64> base) override;
  void WriteInPlace(CuxStream_i& stream) override;
  void Rebase(CuxStream_i* stream, u64 base) override;
  void DropWriteRecords(Drop how) override;

 private:
  using Plain = CuxOptionalAppDataNode;

  Ref<Block> CreateRecordParser() const;
  Result SetInNewParser(CuxPathBlockList_i* path, CuxVariant_i& value);
  void Replace(CuxVariant_i& value);
  void Adopt(Ref<Block> parser, bool size_changed);

  Ref<Block> parser_;
  /// The record holds bytes that its parser has refused.
  bool unparsable_ = false;
};

}  // namespace cux::trailer
