#include "raw3/tree/range.h"

#include <algorithm>

namespace cux::raw3 {

Bytes Range::Read(Result when_short) const {
  // No variant holds more.
  Require(std::in_range<u32>(length), ParseResultOutOfMemory);
  return ReadRange(*stream, offset, length, when_short);
}

u64 Range::ReadNumber(Result when_short) const {
  std::array<u8, sizeof(u64)> bytes{};
  ReadExactAt(*stream, offset, ByteSpan(bytes).last(length), when_short);
  return LoadInt<u64>(bytes, 0, kBigEndian);
}

bool Range::IsAllZero() const {
  constexpr u64 kChunkSize = 0x10000;
  Bytes chunk;
  for (u64 done = 0; done < length; done += chunk.size()) {
    chunk.resize(std::min(length - done, kChunkSize));
    ReadExactAt(*stream, offset + done, chunk);
    if (std::ranges::any_of(chunk, [](u8 byte) { return byte != 0; })) return false;
  }
  return true;
}

void Range::CopyTo(CuxStream_i& target) const {
  if (length != 0) CopyRange(*stream, offset, length, target, ParseResultFailed);
}

}  // namespace cux::raw3
