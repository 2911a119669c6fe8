#pragma once

#include <vector>

#include "support/bytes.h"

// Small, sound files that hold every structure of their format between them, the richest first.

namespace cux::fuzz {

std::vector<test::Blob> JpegSeeds();
std::vector<test::Blob> TiffSeeds();
std::vector<test::Blob> Zr2Seeds();
std::vector<test::Blob> TiffRawSeeds();
std::vector<test::Blob> ZrwSeeds();
std::vector<test::Blob> Zr3Seeds();
std::vector<test::Blob> MovSeeds();
std::vector<test::Blob> Mp4Seeds();
std::vector<test::Blob> BitmapSeeds();

}  // namespace cux::fuzz
