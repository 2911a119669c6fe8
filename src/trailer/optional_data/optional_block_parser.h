#pragma once

#include "paths/interfaces/format_interfaces.h"
#include "trailer/optional_data/framing.h"
#include "trailer/records/record_block_parser.h"

namespace cux::trailer {

/// The optional-data trailer at the end of a still-image file. Its own offset is a stream position:
/// it takes no notice of a base.
class CuxOptionalBlockParser
    : public Extended<RecordBlockParser, CuxBaseOptionalBlockParsePrivate_i> {
 public:
  CuxOptionalBlockParser();

  /// Opens the trailer that ends at the stream's position. ParseResultBadFormat says that there is
  /// none; any other failure is the stream's or the memory's, and says nothing about the file.
  Result OpenStream(CuxStream_i* stream) override;
  /// The same as OpenStream.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  /// Of a trailer whose size has not changed, the size as read. WriteAt can take less: it leaves
  /// out the records whose id came before.
  Result GetSize(u64* size) override;
  /// A removed trailer cuts the stream at its position.
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  /// Reaches the file only through WriteAt.
  Result SetFooterTail(u32 value) override;

 private:
  std::unique_ptr<RecordNode> CreateRecordNode(u32 id) const override;
  Ref<Block> Clone() override;
  void Build(CuxStream_i& store, std::optional<u64> base) override;
  u64 RecordOrigin() const override { return placement_.LatestOffset(); }

  static Records LoadRecords(CuxStream_i& source, u64 start, u32 area_length);

  u32 header_kept_ = 0;
  u32 footer_tail_ = Footer::kDefaultTail;
  bool tail_changed_ = false;
};

}  // namespace cux::trailer
