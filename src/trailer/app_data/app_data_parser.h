#pragma once

#include "trailer/records/record_block_parser.h"

namespace cux::trailer {

/// The trailer record that holds an app-data block.
constexpr u32 kAppDataRecordId = 0xF5;

/// An app-data block: little-endian records back to back, each id once.
class CuxZRCAppDataParser : public RecordBlockParser {
 public:
  CuxZRCAppDataParser();

  // Unlike the trailer's, these four need a path.
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;

  Result GetSize(u64* size) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;

 private:
  std::unique_ptr<RecordNode> CreateRecordNode(u32 id) const override;
  Ref<Block> Clone() override;
  void Build(CuxStream_i& store, std::optional<u64> base) override { WriteRecords(store, base); }

  Records LoadRecords(CuxStream_i& source) const;
};

}  // namespace cux::trailer
