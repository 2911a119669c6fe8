/*
 * Writes markers and segment headers in big-endian order at the stream's position, and corrects a
 * length field once the payload's real size is known.
 */
#include "jpeg/segments/segment_writer.h"

namespace cux::jpeg {
namespace {

// The field counts its own two bytes, so a payload of 100 bytes gives 102.
u16 LengthField(u64 payload_size) { return Narrow<u16>(payload_size + kLengthFieldSize); }

}  // namespace

void WriteMarker(CuxStream_i& target, u16 marker) {
  WriteExact(target, ToBytes(marker, kBigEndian));
}

void WriteSegmentHeader(CuxStream_i& target, u16 marker, u64 payload_size) {
  std::array<u8, kSegmentHeaderSize> header{};
  StoreInt<u16>(header, 0, marker, kBigEndian);
  StoreInt<u16>(header, kMarkerSize, LengthField(payload_size), kBigEndian);
  WriteExact(target, header);
}

void PatchSegmentLength(CuxStream_i& target, u64 payload_position, u64 payload_size) {
  PatchAt(target, payload_position - kLengthFieldSize,
          ToBytes(LengthField(payload_size), kBigEndian));
}

}  // namespace cux::jpeg
