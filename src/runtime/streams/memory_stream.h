#pragma once

#include "runtime/pod_array.h"
#include "runtime/streams/stream_support.h"

namespace cux {

/// Always position <= size <= capacity.
class CuxMemoryStream : public Component<CuxMemoryStream_i, CuxStream64_i> {
 public:
  Result Read(void* buffer, u64 count, u64* bytes_read) override;
  Result Write(const void* buffer, u64 count, u64* bytes_written) override;
  Result GetPosition(u64* position) override { return Answer(position, position_); }
  Result SetPosition(u64 position) override;
  Result Seek(i64 offset, u32 origin) override;
  Result SetSize(u64 size) override;
  Result GetSize(u64* size) override { return Answer(size, bytes_.size()); }
  Result CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Clone(CuxStream_i** out) override { return CloneIntoMemory(*this, out); }
  Result Reopen(u32 /*mode*/) override { return ResultNotApplicable; }
  Result Close() override { return ResultNotApplicable; }
  bool IsOpen() override { return true; }
  Result GetMode(u32* mode) override { return Answer(mode, kOpenReadWrite); }

  Result Reset() override { return Init(0, kDefaultChunkSize); }
  Result Init(u64 size, u32 chunk_size) override;
  Result GetChunkSize(u32* chunk_size) override { return Answer(chunk_size, chunk_size_); }
  Result SetChunkSize(u32 chunk_size) override;
  Result GetCapacity(u64* capacity) override { return Answer(capacity, capacity_); }
  Result GetPointer(u64 offset, void** out) override;

  /// Makes room for `capacity` bytes, for a store that is then written from its start.
  void Reserve(u64 capacity);
  /// The `count` bytes from the position on, which the stream grows to hold; the position stays.
  /// Bytes that it gains are not zeroed, so the caller fills them or cuts the stream back.
  ByteSpan RoomToFill(u64 count);

 private:
  static constexpr u32 kDefaultChunkSize = 1024;

  using Storage = uxContainer::pod_array<u8>;

  /// Sets the size, leaving new bytes unset. Returns the old storage if the bytes had to move.
  Storage Resize(u64 size);
  ByteView Upcoming(u64 count) const;

  Storage bytes_;
  u64 position_ = 0;
  /// What the client is told. The storage is often larger, so that appending is not quadratic.
  u64 capacity_ = 0;
  u32 chunk_size_ = kDefaultChunkSize;
};

}  // namespace cux
