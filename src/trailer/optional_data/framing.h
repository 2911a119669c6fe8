#pragma once

#include <optional>

#include "runtime/types.h"

// The fixed parts of a trailer: a header, a header in front of each record, and a footer. Bytes
// that are not what they should be decode to nothing.

namespace cux::trailer {

struct Header {
  static constexpr u32 kSize = 28;

  static std::optional<Header> Decode(ByteView bytes);
  Bytes Encode() const;

  u32 kept = 0;  ///< Has no known meaning.
  u32 area_length = 0;
};

struct RecordHeader {
  static constexpr u32 kSize = 8;

  static std::optional<RecordHeader> Decode(ByteView bytes);
  Bytes Encode() const;

  u8 id = 0;
  u32 length = 0;
};

struct Footer {
  static constexpr u32 kSize = 64;
  /// Makes the file end as a JPEG does.
  static constexpr u32 kDefaultTail = 0xD9FF0000;

  static std::optional<Footer> Decode(ByteView bytes);
  Bytes Encode() const;

  u32 area_length = 0;
  u32 tail = kDefaultTail;  ///< The one little-endian field.
};

constexpr u32 kFrameSize = Header::kSize + Footer::kSize;

}  // namespace cux::trailer
