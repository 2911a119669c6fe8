#pragma once

#include <cstdint>

#include "support/bytes.h"

// The optional-data trailer and what it holds.

namespace cux::test {

constexpr std::uint8_t kTrailerAppDataId = 0xF5;
constexpr std::uint8_t kTrailerXmpId = 0xF6;
/// The tail with which a trailer ends as a JPEG does.
constexpr std::uint32_t kTrailerJpegTail = 0xD9FF0000;

Blob TrailerRecord(std::uint8_t id, std::string_view data);

/// Header, `records` and footer: 92 bytes more than the records.
Blob Trailer(std::string_view records, std::uint32_t tail = kTrailerJpegTail);

/// One record of an app-data block, its data padded to `allocated` bytes.
Blob AppDataRecord(std::uint32_t id, std::string_view data, std::size_t allocated);

/// An XMP packet whose dc:format is "image/x-sample", with room to grow.
Blob TrailerXmpPacket();

/// Record 3 is "ABCDE"; the app-data block holds 1 = "wxyz" and, in 8 bytes, 3 = "12345"; the XMP
/// record is TrailerXmpPacket.
Blob SampleTrailer(std::uint32_t tail = kTrailerJpegTail);

}  // namespace cux::test
