#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cux {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

using Bytes = std::vector<u8>;
using ByteView = std::span<const u8>;
using ByteSpan = std::span<u8>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const u8*>(text.data()), text.size()};
}

inline std::string_view AsChars(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The characters before the first NUL, or all of them.
inline std::string_view UpToNul(ByteView bytes) {
  const std::string_view text = AsChars(bytes);
  return text.substr(0, text.find('\0'));
}

inline bool IsAllZero(ByteView bytes) {
  return AsChars(bytes).find_first_not_of('\0') == std::string_view::npos;
}

/// A run of bytes in a stream.
struct Extent {
  u64 offset = 0;
  u64 length = 0;

  u64 End() const { return offset + length; }
};

/// Four characters as the big-endian number that names a box.
constexpr u32 FourCC(const char (&text)[5]) {
  u32 code = 0;
  for (int i = 0; i < 4; ++i) code = code << 8 | static_cast<u8>(text[i]);
  return code;
}

/// Whether `length` bytes from `offset` on lie inside `size` bytes. Cannot overflow.
constexpr bool Fits(u64 offset, u64 length, u64 size) {
  return offset <= size && length <= size - offset;
}

}  // namespace cux
