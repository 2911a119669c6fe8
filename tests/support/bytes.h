#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The raw material of fixtures. Nothing here or in a builder uses the library.

namespace cux::test {

/// Bytes as a string: they join with +, are searched with find, and print when a test fails.
using Blob = std::string;

enum class Endian { Little, Big };

/// The low `size` bytes of a number.
Blob Number(std::uint64_t value, std::size_t size, Endian order);
std::uint64_t NumberAt(std::string_view bytes, std::size_t offset, std::size_t size, Endian order);

inline Blob U8(std::uint64_t value) { return Number(value, 1, Endian::Big); }
inline Blob Be16(std::uint64_t value) { return Number(value, 2, Endian::Big); }
inline Blob Be32(std::uint64_t value) { return Number(value, 4, Endian::Big); }
inline Blob Be64(std::uint64_t value) { return Number(value, 8, Endian::Big); }
inline Blob Le16(std::uint64_t value) { return Number(value, 2, Endian::Little); }
inline Blob Le32(std::uint64_t value) { return Number(value, 4, Endian::Little); }
inline Blob Zeros(std::size_t count) { return Blob(count, '\0'); }

/// Hex("FF D8") is two bytes.
Blob Hex(std::string_view digits);

/// Bytes without a short period, so that a shifted copy differs. None is 0x00 or 0xFF.
Blob Pattern(std::size_t count, std::uint32_t seed = 1);

/// `bytes` with `patch` written over them at `offset`.
Blob Patched(Blob bytes, std::size_t offset, std::string_view patch);

/// How many bytes differ, the surplus of the longer run included.
std::size_t CountDifferences(std::string_view a, std::string_view b);

}  // namespace cux::test
