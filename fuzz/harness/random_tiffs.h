#pragma once

#include <random>
#include <string>

// Small TIFF structures of which a few records are bent. Mutating bytes seldom hits upon a tag with
// a meaning, or upon an offset that leads into another part of the file.

namespace cux::fuzz {

std::string RandomTiff(std::mt19937& random);
std::string RandomZr2(std::mt19937& random);
std::string RandomTiffRaw(std::mt19937& random);

}  // namespace cux::fuzz
