/*
 * Turns the written form of an id into its 16 bytes, in constant expressions too, and compares ids
 * as two 64-bit halves.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace cux {

/// The 16-byte id of a class or an interface, in the standard memory layout.
struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    using Halves = std::array<std::uint64_t, 2>;
    // bit_cast compiles only while GUID is exactly 16 bytes, so a further field would stop the
    // build here.
    const auto x = std::bit_cast<Halves>(a);
    const auto y = std::bit_cast<Halves>(b);
    return x[0] == y[0] && x[1] == y[1];
  }
};

/// The id written as "01050920-0000-0000-0000-000000000001", in upper case.
constexpr GUID MakeGuid(const char (&text)[37]) {
  const auto hex = [&text](std::size_t first, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = first; i < first + digits; ++i) {
      // Letters must be in upper case: 'C' gives 67 - 65 + 10 = 12, while 'c' would give 44.
      const int digit = text[i] <= '9' ? text[i] - '0' : text[i] - 'A' + 10;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  };
  const auto word = [&hex](std::size_t first) { return static_cast<std::uint16_t>(hex(first, 4)); };
  const auto byte = [&hex](std::size_t first) { return static_cast<std::uint8_t>(hex(first, 2)); };
  // The offsets step over the hyphens at 8, 13, 18 and 23.
  return {hex(0, 8),
          word(9),
          word(14),
          {byte(19), byte(21), byte(24), byte(26), byte(28), byte(30), byte(32), byte(34)}};
}

}  // namespace cux
