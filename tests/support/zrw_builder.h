#pragma once

#include <cstdint>
#include <vector>

#include "support/bytes.h"

// Heaps, and the ZRW files that are one heap behind a container header.

namespace cux::test {

struct HeapRecord {
  std::uint16_t tag;
  /// In a property heap, a tag from 0x4000 on keeps these in its entry, so they must be 8 bytes.
  Blob data;
};

/// The records in this order with filler between them, the directory, and the directory's offset.
Blob BuildHeap(const std::vector<HeapRecord>& records, Endian order = Endian::Little);

/// The 26 bytes in front of a file's heap, or of the one in TIFF tag 0x9219.
Blob HeapContainerHeader(Endian order = Endian::Little);

/// 0x0805, 32 bytes; 0x0810 "caf\xE9" in 16 bytes; DeMeasuredInfo, empty;
/// DeCamera {0x080A "ABC", "DE" in 32 bytes; CameraSpecification {0x1801 Longs 1, 2, 3}};
/// DeConfiguration {0x080A, the same bytes};
/// DeZelnoPrivate {0x5834 Longs 0x01230000, 7; 0x1001 Shorts 10, 20, 30; 0x0801 "hello" in 16}.
Blob SamplePropertyHeap(Endian order = Endian::Little);

/// A file without a trailer: `properties` as ImageProp, then the thumbnail Pattern(40, 2), the
/// image Pattern(image_size, 3), the preview Pattern(60, 4) and a record 0x1234.
Blob BuildZrw(const Blob& properties, Endian order = Endian::Little, std::size_t image_size = 500);

/// The footer tail with which a trailer behind `zrw` ends as `zrw` does.
std::uint32_t ZrwTail(std::string_view zrw);

/// BuildZrw of SamplePropertyHeap, and SampleTrailer.
Blob SampleZrw(std::size_t image_size = 500);

}  // namespace cux::test
