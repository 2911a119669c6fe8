#pragma once

#include <cstdint>
#include <span>

#include "platform/file.h"

namespace cux::platform {

/// Views start at multiples of this.
std::uint32_t GetAllocationGranularity();

/// A view of part of a file in memory. Writing to it writes the file.
class CuxMemoryMapped {
 public:
  CuxMemoryMapped() = default;
  CuxMemoryMapped(const CuxMemoryMapped&) = delete;
  CuxMemoryMapped& operator=(const CuxMemoryMapped&) = delete;
  ~CuxMemoryMapped() { UnmapView(); }

  /// There must be no view yet.
  bool MapView(const CuxFile& file, std::uint64_t offset, std::size_t length, bool writable);
  /// There is no view afterwards, even when that fails.
  bool UnmapView();
  bool Flush() const;

  /// The view's bytes from the file offset `position` on; none when it does not hold that offset.
  std::span<std::uint8_t> From(std::uint64_t position) const;

 private:
  std::span<std::uint8_t> view_;
  std::uint64_t offset_ = 0;
};

}  // namespace cux::platform
