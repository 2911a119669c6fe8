/*
 * Converts between the eight header bytes and a byte order with the offset of IFD0; every reader
 * goes through Decode, and only DecodeExact looks at the magic number.
 */
#include "tiff/tiff_header.h"

namespace cux::tiff {
namespace {

constexpr u16 kLittleEndianMark = 0x4949;  // "II"
constexpr u16 kBigEndianMark = 0x4D4D;     // "MM"
constexpr u16 kTiffMagic = 42;
constexpr u32 kMagicField = 2;
constexpr u32 kIfd0OffsetField = 4;

}  // namespace

std::optional<TiffHeader> TiffHeader::Decode(ByteView bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  // Both bytes of a mark are equal, so it reads the same in either order, before the order is
  // known.
  const auto mark = LoadInt<u16>(bytes, 0, kBigEndian);
  if (mark != kLittleEndianMark && mark != kBigEndianMark) return std::nullopt;
  const ByteOrder order = mark == kBigEndianMark ? kBigEndian : kLittleEndian;
  return TiffHeader{order, LoadInt<u32>(bytes, kIfd0OffsetField, order)};
}

std::optional<TiffHeader> TiffHeader::DecodeExact(ByteView bytes) {
  const std::optional<TiffHeader> header = Decode(bytes);
  // Decode has ensured that the magic field is there; little-endian bytes 2A 00 pass, 00 2A read
  // as 0x2A00 and do not.
  if (!header || bytes.size() != kSize ||
      LoadInt<u16>(bytes, kMagicField, header->order) != kTiffMagic) {
    return std::nullopt;
  }
  return header;
}

TiffHeader TiffHeader::Read(CuxStream_i& stream, u64 position) {
  const std::optional<TiffHeader> header = Decode(ReadArrayAt<kSize>(stream, position));
  if (!header) Fail(ParseResultBadFormat);
  return *header;
}

Bytes TiffHeader::Encode() const {
  Bytes bytes;
  // Little-endian with offset 8 gives 49 49 2A 00 08 00 00 00.
  ByteWriter(bytes, order)
      .U16(order == kBigEndian ? kBigEndianMark : kLittleEndianMark)
      .U16(kTiffMagic)
      .U32(ifd0_offset);
  return bytes;
}

}  // namespace cux::tiff
