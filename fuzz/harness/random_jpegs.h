#pragma once

#include <random>
#include <string>

namespace cux::fuzz {

/// A JPEG of the seeds' segments in any order and number, with any ending. Mutating bytes seldom
/// adds, drops or resizes a segment without derailing all that follows it.
std::string RandomJpeg(std::mt19937& random);

}  // namespace cux::fuzz
