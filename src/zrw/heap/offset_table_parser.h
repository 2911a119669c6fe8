#pragma once

#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/block_parser.h"

namespace cux::zrw {

/// A record of a heap container as bytes that are never interpreted or changed, such as an image.
/// It is also the base of the records that are heaps.
class CuxOffsetTableBlockParser
    : public Extended<CuxBlockParser, CuxBaseOffsetTableParserPrivate_i> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override { return ResultOk; }
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return parsed_ ? u32{byte_order_} : u32{ParseResultNotOpened}; }
  u32 GetParserType() override { return parser_type_; }
  Result GetModificationStatus(Status** /*out*/) override { return ParseResultNotAvailable; }
  Result SetModificationStatus(Status* /*status*/) override { return ParseResultNotAvailable; }
  Result GetSize32(u32* size) override;
  /// Reads nothing, so the length is not checked until the bytes are needed.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  /// Takes the stream. The block keeps its position there, whatever the base is.
  Result Rebase(CuxStream_i* stream, u64 base) override;
  /// A record is never removed; the answer stays as the caller has set it.
  Result IsRemoved(bool* /*removed*/) override { return ResultOk; }
  Result SetByteOrder(u32 /*order*/) override { return ResultOk; }

  Result SetParserType(u32 type) override;
  Result SetContainerHeader(const u8* header) override;
  Result UpdateDirectory(CuxStream_i* stream, u32 base) override;

  /// Init for a record that a directory has located, perhaps beyond the end of the stream.
  void Bind(CuxStream_i& stream, ByteOrder order, Extent extent);

 protected:
  /// Writes the block at the target's position, which advances.
  virtual void Write(CuxStream_i& target);

  u32 parser_type_ = kOtherRecordParserType;

 private:
  Ref<Block> Clone();
};

}  // namespace cux::zrw
