#pragma once

#include "trailer/optional_data/framing.h"
#include "trailer/records/record_node.h"

namespace cux::trailer {

/// A record of the trailer that is plain bytes. Its offsets count from the trailer's start.
class CuxOptionalAppDataNode : public RecordNode {
 public:
  using RecordNode::RecordNode;

  /// The data is `area`, whose offset counts from `base`.
  virtual void Init(CuxStream_i& source, u64 base, Extent area);

  Result GetValueAt(const RecordRequest& request, CuxVariant_i& out) override;
  u64 RecordSize() const override { return RecordHeader::kSize + DataSize(); }
  void Write(CuxStream_i& target, std::optional<u64> base) override;
  void WriteInPlace(CuxStream_i& stream) override;

 protected:
  void WriteHeader(CuxStream_i& target, u64 data_size) const;

 private:
  void OnReplaced() override { flags_.size_changed = DataSize() != placement_.length; }
  void RemoveBytes(const std::vector<u32>& indexes) override;
};

}  // namespace cux::trailer
