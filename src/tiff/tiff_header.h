#pragma once

#include <optional>

#include "runtime/io/stream_io.h"

namespace cux::tiff {

/// The first bytes of a TIFF structure, from which all its offsets count.
struct TiffHeader {
  static constexpr u32 kSize = 8;
  /// Where the offset of IFD0 lies.
  static constexpr u32 kIfd0OffsetAt = 4;

  ByteOrder order = kLittleEndian;
  /// 0 when there is no IFD.
  u32 ifd0_offset = 0;

  /// Nothing unless the bytes are enough and start with "II" or "MM".
  static std::optional<TiffHeader> Decode(ByteView bytes);
  /// Fails with ParseResultBadFormat for bytes that Decode refuses.
  static TiffHeader Read(CuxStream_i& stream, u64 position);
  Bytes Encode() const;
};

}  // namespace cux::tiff
