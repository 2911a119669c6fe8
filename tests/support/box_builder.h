#pragma once

#include <cstdint>
#include <string_view>

#include "support/bytes.h"

// Boxes of the ISO base media and QuickTime file formats. A type is four characters.

namespace cux::test {

inline Blob Box(std::string_view type, std::string_view payload = {}) {
  return Be32(8 + payload.size()).append(type).append(payload);
}

/// A box whose payload begins with a version and 24 bits of flags.
inline Blob FullBox(std::string_view type, std::uint8_t version, std::uint32_t flags,
                    std::string_view payload = {}) {
  return Box(type, (U8(version) + Number(flags, 3, Endian::Big)).append(payload));
}

/// A box with a 64-bit size.
inline Blob LargeBox(std::string_view type, std::string_view payload = {}) {
  return Be32(1).append(type).append(Be64(16 + payload.size())).append(payload);
}

/// A 'uuid' box; `extended_type` is 32 hexadecimal digits.
inline Blob UuidBox(std::string_view extended_type, std::string_view payload = {}) {
  return Box("uuid", Hex(extended_type).append(payload));
}

/// A 'free' box of `size` bytes, the header included.
inline Blob FreeBox(std::size_t size) { return Box("free", Zeros(size - 8)); }

}  // namespace cux::test
