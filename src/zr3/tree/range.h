#pragma once

#include "runtime/io/stream_io.h"

namespace cux::zr3 {

/// Bytes of a stream that the owner of the tree keeps alive.
struct Range {
  CuxStream_i* stream;
  u64 offset;
  u64 length;

  u64 End() const { return offset + length; }
  /// `count` bytes, `skipped` bytes from the start.
  Range Part(u64 skipped, u64 count) const { return {stream, offset + skipped, count}; }

  Bytes Read(Result when_short = ParseResultBadData) const;
  /// The big-endian number that up to eight bytes hold.
  u64 ReadNumber(Result when_short = ParseResultBadData) const;
  bool IsAllZero() const;
  bool Contains(ByteView pattern) const;
  void CopyTo(CuxStream_i& target) const;
};

}  // namespace cux::zr3
