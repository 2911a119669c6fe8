#include "tiff/tiff_header.h"

namespace cux {
namespace {

constexpr u16 kLittleEndianMark = 0x4949;  // "II"
constexpr u16 kBigEndianMark = 0x4D4D;     // "MM"
constexpr u16 kTiffMagic = 42;
constexpr u32 kIfd0OffsetField = 4;

}  // namespace

TiffHeader TiffHeader::Read(CuxStream_i& stream, u64 position) {
  const auto bytes = ReadArrayAt<kSize>(stream, position);
  const auto mark = LoadInt<u16>(bytes, 0, kBigEndian);
  Require(mark == kLittleEndianMark || mark == kBigEndianMark, ParseResultBadFormat);
  const ByteOrder order = mark == kBigEndianMark ? kBigEndian : kLittleEndian;
  return {order, LoadInt<u32>(bytes, kIfd0OffsetField, order)};
}

Bytes TiffHeader::Encode() const {
  Bytes bytes;
  ByteWriter(bytes, order)
      .U16(order == kBigEndian ? kBigEndianMark : kLittleEndianMark)
      .U16(kTiffMagic)
      .U32(ifd0_offset);
  return bytes;
}

}  // namespace cux
