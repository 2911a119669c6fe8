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
  /// Nothing unless the bytes are just those that Encode gives, with the TIFF magic number.
  static std::optional<TiffHeader> DecodeExact(ByteView bytes);
  /// Fails with ParseResultBadFormat for bytes that Decode refuses.
  static TiffHeader Read(CuxStream_i& stream, u64 position);
  Bytes Encode() const;
};

/// Raw files keep a signature of four bytes behind the header, and then the offset of their raw
/// IFD, by which other programs find it.
constexpr u64 kRawIfdOffsetAt = TiffHeader::kSize + 4;
constexpr u64 kRawHeadEnd = kRawIfdOffsetAt + sizeof(u32);

}  // namespace cux::tiff
