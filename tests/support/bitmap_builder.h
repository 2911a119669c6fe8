#pragma once

#include <cstdint>

#include "support/bytes.h"

namespace cux::test {

/// The 12-byte header of OS/2 bitmaps.
Blob BitmapCoreHeader(int width, int height, int bits_per_pixel);
/// The 40-byte header of Windows bitmaps. A negative height means top-down rows.
Blob BitmapInfoHeader(int width, int height, int bits_per_pixel, std::uint32_t compression = 0);

/// A file header with true sizes, and then the three parts.
Blob BitmapFile(const Blob& second_header, const Blob& palette, const Blob& pixels);

/// A top-down picture of 4 by 3 pixels of 16 bits, with three colour masks.
Blob RichBitmap();

}  // namespace cux::test
