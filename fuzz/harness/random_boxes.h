#pragma once

#include <random>
#include <string>

// Seeds whose boxes are dropped, repeated, moved or resized while the sizes around them stay right,
// which changes to single bytes would hardly ever bring about.

namespace cux::fuzz {

std::string RandomMov(std::mt19937& random);
std::string RandomMp4(std::mt19937& random);
std::string RandomZr3(std::mt19937& random);

}  // namespace cux::fuzz
