/*
 * Reads, tests and copies a stretch of a stream. The tests go through it in chunks, so a long
 * range is never held in memory whole.
 */
#include "zr3/tree/range.h"

#include <algorithm>

namespace cux::zr3 {
namespace {

/// Whether `test` holds for any chunk of a range. Each reaches `overlap` bytes into the next.
template <class Test>
bool AnyChunk(const Range& range, u64 overlap, Test&& test) {
  constexpr u64 kChunkSize = 0x10000;
  Bytes chunk;
  for (u64 done = 0; done < range.length; done += kChunkSize) {
    // For a pattern of 4 bytes the first read takes up to 0x10004 bytes and the next starts at
    // 0x10000, so a match across the border is seen.
    chunk.resize(std::min(range.length - done, kChunkSize + overlap));
    ReadExactAt(*range.stream, range.offset + done, chunk);
    if (test(chunk)) return true;
  }
  return false;
}

}  // namespace

Bytes Range::Read(Result when_short) const {
  // No variant holds more.
  Require(std::in_range<u32>(length), ParseResultOutOfMemory);
  return ReadRange(*stream, offset, length, when_short);
}

u64 Range::ReadNumber(Result when_short) const {
  std::array<u8, sizeof(u64)> bytes{};
  // The bytes 01 02 03 fill the end of the zeroed array and load as 0x010203. The length must not
  // exceed eight.
  ReadExactAt(*stream, offset, ByteSpan(bytes).last(length), when_short);
  return LoadInt<u64>(bytes, 0, kBigEndian);
}

bool Range::IsAllZero() const {
  return !AnyChunk(*this, 0, [](ByteView chunk) { return !cux::IsAllZero(chunk); });
}

bool Range::Contains(ByteView pattern) const {
  return AnyChunk(*this, pattern.size(), [pattern](ByteView chunk) {
    return AsChars(chunk).find(AsChars(pattern)) != std::string_view::npos;
  });
}

void Range::CopyTo(CuxStream_i& target) const {
  if (length != 0) CopyRange(*stream, offset, length, target, ParseResultFailed);
}

}  // namespace cux::zr3
