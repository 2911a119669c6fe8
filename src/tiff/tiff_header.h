#pragma once

#include "runtime/io/stream_io.h"

namespace cux {

/// The first bytes of a TIFF structure, from which all its offsets count.
struct TiffHeader {
  static constexpr u32 kSize = 8;

  ByteOrder order = kLittleEndian;
  /// 0 when there is no IFD.
  u32 ifd0_offset = 0;

  /// Fails with ParseResultBadFormat unless the bytes start with "II" or "MM".
  static TiffHeader Read(CuxStream_i& stream, u64 position);
  Bytes Encode() const;
};

}  // namespace cux
