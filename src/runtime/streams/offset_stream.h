#pragma once

#include "runtime/streams/stream_support.h"

namespace cux {

struct CuxOffsetStream_i : CuxStream_i {
  using Extends = CuxStream_i;
  static constexpr GUID kIid = MakeGuid("B03D0F3C-53FE-2246-9A08-F9A6F9F3F159");

  /// Borrows `inner`: the caller keeps it alive.
  virtual Result Init(CuxStream_i* inner, i64 base_offset) = 0;
};

/// Shows another stream as if its first byte lay at a base offset. Nothing lies below the base.
class CuxOffsetStream : public Component<CuxOffsetStream_i> {
 public:
  Result Read(void* buffer, u64 count, u64* bytes_read) override;
  Result Write(const void* buffer, u64 count, u64* bytes_written) override;
  Result GetPosition(u64* position) override;
  Result SetPosition(u64 position) override;
  Result Seek(i64 offset, u32 origin) override;
  Result SetSize(u64 size) override;
  Result GetSize(u64* size) override;
  Result CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Clone(CuxStream_i** /*out*/) override { return ParseResultFailed; }
  Result Reopen(u32 /*mode*/) override { return ResultNotApplicable; }
  Result Close() override { return ResultNotApplicable; }
  bool IsOpen() override { return true; }
  Result GetMode(u32* mode) override;
  Result Init(CuxStream_i* inner, i64 base_offset) override;

 private:
  CuxStream_i& Inner() const;
  u64 ToInner(u64 position) const;

  CuxStream_i* inner_ = nullptr;
  i64 base_ = 0;
};

}  // namespace cux
