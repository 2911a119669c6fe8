#pragma once

#include <optional>

#include "paths/parsers/block_parser.h"

namespace cux {

/// A block that is kept, replaced or removed as a whole and never looked into. It holds a copy of
/// its bytes, and no reference to the stream that they came from.
class CuxBinaryBlockParser : public CuxBlockParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override { return ResultOk; }
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result GetSize32(u32* size) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result IsRemoved(bool* removed) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

 private:
  ByteView Data() const;

  std::optional<Bytes> data_;
};

}  // namespace cux
