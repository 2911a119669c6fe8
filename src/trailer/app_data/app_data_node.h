#pragma once

#include "trailer/records/record_node.h"

namespace cux::trailer {

/// What stands in front of the area of an app-data record.
struct AppDataHeader {
  static constexpr u32 kSize = 48;

  /// Fails with ParseResultBadFormat, or with ParseResultTooLarge when the data exceeds the area.
  static AppDataHeader Decode(ByteView bytes);
  Bytes Encode() const;

  u32 id;
  u32 used;
  u32 allocated;
};

/// A record of an app-data block. Its area may be larger than its data, and never shrinks.
class CuxZRCAppDataNode final : public RecordNode {
 public:
  using RecordNode::RecordNode;
  /// The record whose area is at `offset` from `base`.
  CuxZRCAppDataNode(const AppDataHeader& header, CuxStream_i& source, u64 base, u64 offset);

  Result InitFromValue(const RecordRequest& request, CuxVariant_i& value) override;
  Result GetValueAt(const RecordRequest& request, CuxVariant_i& out) override;
  u64 RecordSize() const override { return AppDataHeader::kSize + allocation_; }
  void Write(CuxStream_i& target, std::optional<u64> base) override;
  void WriteInPlace(CuxStream_i& stream) override;

 private:
  void OnReplaced() override;
  void RemoveBytes(const std::vector<u32>& indexes) override;

  /// The size of the area at the next write.
  u64 allocation_ = 0;
};

}  // namespace cux::trailer
