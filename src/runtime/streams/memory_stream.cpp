/*
 * Keeps a whole stream in one contiguous block of memory. Write, SetSize and RoomToFill grow it
 * through Resize, which leaves new bytes unset, so each of them has its own way to deal with those
 * bytes. Read and CopyTo take theirs from Upcoming, whose subtraction relies on the position not
 * exceeding the size; SetPosition and Resize keep that rule.
 */
#include "runtime/streams/memory_stream.h"

#include <cstring>

namespace cux {
namespace {

/// No address space is larger, and no sum of such sizes wraps.
constexpr u64 kLargestSize = u64{1} << 56;

}  // namespace

CuxMemoryStream::Storage CuxMemoryStream::Resize(u64 size) {
  Require(size <= kLargestSize, ResultOutOfMemory);
  // A client may set a chunk size of 0, which would divide by zero.
  const u64 unit = std::max(chunk_size_, 1U);
  // Rounds up to whole chunks and does not shrink: size 1,500 with chunks of 1,024 gives 2,048.
  const u64 capacity = std::max(capacity_, (size + unit - 1) / unit * unit);
  Storage other;
  if (capacity > bytes_.capacity()) {
    other.Reserve(std::max(capacity, bytes_.capacity() + bytes_.capacity() / 2));
    other.Resize(bytes_.size());
    std::ranges::copy(bytes_, other.begin());
    // After the swap `other` holds the old block, and returning it lets the caller decide how long
    // that block lives.
    std::swap(bytes_, other);
  }
  bytes_.Resize(size);
  capacity_ = capacity;
  position_ = std::min(position_, size);
  return other;
}

ByteView CuxMemoryStream::Upcoming(u64 count) const {
  return {bytes_.data() + position_, std::min(count, bytes_.size() - position_)};
}

Result CuxMemoryStream::Read(void* buffer, u64 count, u64* bytes_read) {
  if (!buffer) return ResultNullArgument;
  const ByteView bytes = Upcoming(count);
  Report(bytes_read, bytes.size());
  // At the end even a read of 0 bytes gives ResultOutOfRange, whereas a read cut short by the end
  // succeeds.
  if (position_ == bytes_.size()) return ResultOutOfRange;
  std::memmove(buffer, bytes.data(), bytes.size());
  position_ += bytes.size();
  return ResultOk;
}

Result CuxMemoryStream::Write(const void* buffer, u64 count, u64* bytes_written) {
  if (!buffer) return ResultNullArgument;
  Report(bytes_written, 0);
  if (count == 0) return ResultOk;
  // Bounds the count before it is added to the position, so the sum cannot wrap.
  if (count > kLargestSize) return ResultOutOfMemory;
  return RuntimeBoundary([&] {
    // The buffer may be the stream's own bytes, so the old storage stays until they are copied.
    const Storage old = position_ + count > bytes_.size() ? Resize(position_ + count) : Storage();
    std::memmove(bytes_.data() + position_, buffer, count);
    position_ += count;
    Report(bytes_written, count);
  });
}

Result CuxMemoryStream::SetPosition(u64 position) {
  if (position > bytes_.size()) return ResultOutOfRange;
  position_ = position;
  return ResultOk;
}

Result CuxMemoryStream::Seek(i64 offset, u32 origin) {
  // An unknown origin is accepted and moves nothing.
  if (origin > kSeekEnd) return ResultOk;
  return Failed(SeekLikeFile(*this, offset, origin)) ? ResultOutOfRange : ResultOk;
}

Result CuxMemoryStream::SetSize(u64 size) {
  return RuntimeBoundary([&] {
    const u64 old_size = bytes_.size();
    Resize(size);
    if (size > old_size) std::fill(bytes_.begin() + old_size, bytes_.end(), u8{0});
  });
}

Result CuxMemoryStream::CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read,
                               u64* bytes_written) {
  if (!destination) return ResultNullArgument;
  if (IsSameObject<CuxStream_i>(*this, *destination)) return ResultInvalidArgument;
  const ByteView bytes = Upcoming(count);
  u64 written = 0;
  const Result result = Deliver(bytes, *destination, written);
  // The position moves only if everything was delivered; after a failure bytes_written tells how
  // much the target took.
  if (Succeeded(result)) position_ += bytes.size();
  Report(bytes_read, bytes.size());
  Report(bytes_written, written);
  return result;
}

Result CuxMemoryStream::Init(u64 size, u32 chunk_size) {
  // Starts from fresh storage and capacity, since Resize would keep the larger old capacity.
  bytes_ = Storage();
  position_ = capacity_ = 0;
  chunk_size_ = chunk_size;
  return SetSize(size);
}

void CuxMemoryStream::Reserve(u64 capacity) {
  Require(capacity <= kLargestSize, ResultOutOfMemory);
  bytes_.Reserve(capacity);
  capacity_ = std::max(capacity_, capacity);
}

ByteSpan CuxMemoryStream::RoomToFill(u64 count) {
  Require(count <= kLargestSize, ResultOutOfMemory);
  if (position_ + count > bytes_.size()) Resize(position_ + count);
  // The span points into the block, so growth that moves the block leaves it dangling.
  return {bytes_.data() + position_, count};
}

Result CuxMemoryStream::SetChunkSize(u32 chunk_size) {
  chunk_size_ = chunk_size;
  return ResultOk;
}

Result CuxMemoryStream::GetPointer(u64 offset, void** out) {
  // An offset equal to the size already gives null.
  return Answer(out, offset < bytes_.size() ? bytes_.data() + offset : nullptr);
}

}  // namespace cux
