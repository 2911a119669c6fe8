/*
 * Converts between numbers, hexadecimal text and raw bytes, and makes, patches and compares byte
 * strings for fixtures.
 */
#include "support/bytes.h"

#include <algorithm>

namespace cux::test {

Blob Number(std::uint64_t value, std::size_t size, Endian order) {
  Blob bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  if (order == Endian::Big) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

std::uint64_t NumberAt(std::string_view bytes, std::size_t offset, std::size_t size, Endian order) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Takes the most significant byte first in either order, so one shift serves both. Reading
    // past the end throws, because at checks the index.
    const char byte = bytes.at(offset + (order == Endian::Big ? i : size - 1 - i));
    // Without the unsigned cast a byte from 80 up could sign-extend and set the higher bits.
    value = value << 8 | static_cast<std::uint8_t>(byte);
  }
  return value;
}

Blob Hex(std::string_view digits) {
  std::string packed(digits);
  std::erase(packed, ' ');
  Blob bytes;
  for (std::size_t i = 0; i < packed.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(packed.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

Blob Pattern(std::size_t count, std::uint32_t seed) {
  Blob bytes(count, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525 + 1013904223;
    // The remainder is 0 to 253, so adding 1 gives 1 to 254.
    byte = static_cast<char>((seed >> 16) % 254 + 1);
  }
  return bytes;
}

Blob Patched(Blob bytes, std::size_t offset, std::string_view patch) {
  // A patch that runs past the end lengthens the result, and an offset beyond the end throws.
  bytes.replace(offset, patch.size(), patch);
  return bytes;
}

std::size_t CountDifferences(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t count = std::max(a.size(), b.size()) - common;
  for (std::size_t i = 0; i < common; ++i) count += a[i] != b[i];
  return count;
}

}  // namespace cux::test
