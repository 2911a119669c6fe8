#pragma once

#include <filesystem>

#include "support/bytes.h"

namespace cux::bench {

/// A file whose image or media data is a hole, which takes no room on disk.
struct SparseFile {
  test::Blob head;
  std::uint64_t hole;
  test::Blob tail = {};

  /// Returns the path as the library takes it.
  std::u16string WriteTo(const std::filesystem::path& path) const;
};

// A file of each format with `size` bytes of image or media data.
SparseFile LargeJpeg(std::uint32_t size);
SparseFile LargeTiff(std::uint32_t size);
SparseFile LargeTiffRaw(std::uint32_t size);
SparseFile LargeZr2(std::uint32_t size);
SparseFile LargeZr3(std::uint32_t size);
SparseFile LargeZrw(std::uint32_t size);
SparseFile LargeMov(std::uint32_t size);
SparseFile LargeMp4(std::uint32_t size);
SparseFile LargeBitmap(std::uint32_t size);

}  // namespace cux::bench
