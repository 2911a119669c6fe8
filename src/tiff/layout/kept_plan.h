#pragma once

#include <optional>

#include "tiff/layout/free_room.h"

namespace cux::tiff {

/// One save of TIFF data that keeps its layout: every byte that the edits do not change stays at
/// its offset, and what is new, grown or rewritten goes into free room. A plan without a stream
/// only takes the room, to learn where the data will end.
struct KeptPlan {
  FreeRoom room;
  /// The stream whose bytes stay where they are.
  const CuxStream_i* source;
  /// Where the new bytes go, at their offsets from `base`; null while only measuring.
  CuxStream_i* stream = nullptr;
  u64 base = 0;

  /// Whether `data` lies in the stream whose layout is kept.
  bool Keeps(const TiffSource& data) const { return data.stream == source; }

  /// The target at its present position; nothing while measuring.
  std::optional<TiffTarget> Writer(ByteOrder order) const {
    if (!stream) return std::nullopt;
    return TiffTarget{*stream, base, order};
  }
  /// The target, placed at `offset`.
  std::optional<TiffTarget> WriterAt(u32 offset, ByteOrder order) const {
    if (stream) SeekTo(*stream, base + offset);
    return Writer(order);
  }
};

}  // namespace cux::tiff
