/*
 * Assembles bitmap files as strings of little-endian fields, so a fixture can combine a header, a
 * palette and pixels that need not agree with one another.
 */
#include "support/bitmap_builder.h"

namespace cux::test {

Blob BitmapCoreHeader(int width, int height, int bits_per_pixel) {
  return Le32(12) + Le16(width) + Le16(height) + Le16(1) + Le16(bits_per_pixel);
}

Blob BitmapInfoHeader(int width, int height, int bits_per_pixel, std::uint32_t compression) {
  constexpr std::uint32_t kPixelsPerMeter = 2835;
  // A negative height keeps its low 32 bits in two's complement: -3 is written as FD FF FF FF.
  return Le32(40) + Le32(width) + Le32(height) + Le16(1) + Le16(bits_per_pixel) +
         Le32(compression) + Le32(0) + Le32(kPixelsPerMeter) + Le32(kPixelsPerMeter) + Zeros(8);
}

Blob BitmapFile(const Blob& second_header, const Blob& palette, const Blob& pixels) {
  // The file header takes 14 bytes: 2 + 4 + 4 + 4. For RichBitmap the pixels start at 14 + 40 + 12
  // = 66 and the file size is 90.
  const std::size_t pixel_offset = 14 + second_header.size() + palette.size();
  return "BM" + Le32(pixel_offset + pixels.size()) + Zeros(4) + Le32(pixel_offset) + second_header +
         palette + pixels;
}

Blob RichBitmap() {
  constexpr std::uint32_t kBitFields = 3;
  // Four pixels of 2 bytes make rows of 8 bytes, which need no padding, and three rows make 24.
  return BitmapFile(BitmapInfoHeader(4, -3, 16, kBitFields),
                    Le32(0xF800) + Le32(0x07E0) + Le32(0x001F), Pattern(24));
}

}  // namespace cux::test
