#pragma once

#include <array>

#include "cux/ref.h"
#include "cux/stream.h"
#include "runtime/io/byte_order.h"

// Checked stream access. Each function fails with the stream's own code; data that ends early gives
// `when_short`, and a write that is taken only in part ResultFileOperationFailed. A count of 0
// succeeds. The position is left behind the bytes moved.

namespace cux {

u64 PositionOf(CuxStream_i& stream);
u64 SizeOf(CuxStream_i& stream);
void SeekTo(CuxStream_i& stream, u64 position);
void ResizeTo(CuxStream_i& stream, u64 size);

/// Fails unless the stream holds `length` bytes from `position` on.
void RequireRange(CuxStream_i& stream, u64 position, u64 length,
                  Result when_short = ParseResultBadData);

/// Reads as much of `buffer` as there is and returns that part: empty at the end of the data.
ByteSpan ReadSome(CuxStream_i& stream, ByteSpan buffer);
ByteSpan ReadSomeAt(CuxStream_i& stream, u64 position, ByteSpan buffer);

void ReadExact(CuxStream_i& stream, ByteSpan buffer, Result when_short = ParseResultBadData);
void ReadExactAt(CuxStream_i& stream, u64 position, ByteSpan buffer,
                 Result when_short = ParseResultBadData);

/// The bytes that ReadExactAt would read into `buffer`: a view of the stream's own memory where it
/// keeps them (which lasts until the stream changes), else `buffer` filled.
ByteView ViewExactAt(CuxStream_i& stream, u64 position, ByteSpan buffer,
                     Result when_short = ParseResultBadData);
/// The `length` bytes from `position` on, as ViewExactAt gives them, read into `room` where the
/// stream does not keep them; a large run is checked as ReadRange checks it.
ByteView ViewRange(CuxStream_i& stream, u64 position, u64 length, Bytes& room,
                   Result when_short = ParseResultBadData);

/// Whether the `length` bytes from `position` on hold nothing but zeros, as far as the data goes.
/// Reads in chunks, and stops at the first byte that is not 0.
bool IsAllZeroAt(CuxStream_i& stream, u64 position, u64 length);

/// A digest of the `length` bytes from `position` on, by which data written before is known again.
/// It guards against chance, not against intent. Reads in chunks.
u64 FingerprintAt(CuxStream_i& stream, u64 position, u64 length);

/// Reads a run whose length comes from a file: a large one is checked before it is allocated.
Bytes ReadRange(CuxStream_i& stream, u64 position, u64 length,
                Result when_short = ParseResultBadData);

/// Reads a header of fixed size.
template <std::size_t kSize>
std::array<u8, kSize> ReadArrayAt(CuxStream_i& stream, u64 position,
                                  Result when_short = ParseResultBadData) {
  std::array<u8, kSize> bytes;
  ReadExactAt(stream, position, bytes, when_short);
  return bytes;
}

template <std::integral T>
T ReadIntAt(CuxStream_i& stream, u64 position, ByteOrder order) {
  return LoadInt<T>(ReadArrayAt<sizeof(T)>(stream, position), 0, order);
}

void WriteExact(CuxStream_i& stream, ByteView bytes);
void WriteExactAt(CuxStream_i& stream, u64 position, ByteView bytes);
/// Works in chunks.
void WriteZeros(CuxStream_i& stream, u64 count);

/// Overwrites bytes written earlier and leaves the position where it is.
void PatchAt(CuxStream_i& stream, u64 position, ByteView bytes);

/// Copies, in chunks, from the position of `source` to that of another stream.
void CopyExact(CuxStream_i& source, u64 count, CuxStream_i& target,
               Result when_short = ParseResultBadData);
void CopyRange(CuxStream_i& source, u64 position, u64 count, CuxStream_i& target,
               Result when_short = ParseResultBadData);

/// Copies up to `count` bytes of any object that is a stream; one that runs short is no failure.
void CopyObjectToStream(CuxStream_i& destination, CuxUnknown_i& source, u64 count);

/// A memory stream at position 0 that holds a copy of `bytes`.
Ref<CuxMemoryStream_i> NewMemoryStream(ByteView bytes = {});

/// A memory stream's own bytes, valid until it next grows.
ByteSpan BytesOf(CuxMemoryStream_i& stream);

/// Puts a stream's position back when the scope ends.
class [[nodiscard]] CuxStreamPositionGuard {
 public:
  explicit CuxStreamPositionGuard(CuxStream_i& stream)
      : stream_(&stream), position_(PositionOf(stream)) {}
  CuxStreamPositionGuard(const CuxStreamPositionGuard&) = delete;
  CuxStreamPositionGuard& operator=(const CuxStreamPositionGuard&) = delete;
  ~CuxStreamPositionGuard() { Ignore(stream_->SetPosition(position_)); }

  u64 Position() const { return position_; }

 private:
  Ref<CuxStream_i> stream_;
  u64 position_;
};

}  // namespace cux
