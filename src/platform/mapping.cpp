/*
 * Maps one range of a file as shared memory and finds bytes in it by file offset; an empty view_
 * means no mapping, so unmapping and flushing then succeed at once.
 */
#include "platform/mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace cux::platform {

std::uint32_t GetAllocationGranularity() {
  // A sysconf failure, -1, also gives 65536.
  return static_cast<std::uint32_t>(std::max(65536L, ::sysconf(_SC_PAGESIZE)));
}

bool CuxMemoryMapped::MapView(const CuxFile& file, std::uint64_t offset, std::size_t length,
                              bool writable) {
  void* address = ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                         file.Descriptor(), static_cast<off_t>(offset));
  if (address == MAP_FAILED) return false;
  view_ = {static_cast<std::uint8_t*>(address), length};
  offset_ = offset;
  return true;
}

bool CuxMemoryMapped::UnmapView() {
  // Cleared before munmap, so the destructor never unmaps the range twice.
  const std::span<std::uint8_t> view = std::exchange(view_, {});
  return view.empty() || ::munmap(view.data(), view.size()) == 0;
}

bool CuxMemoryMapped::Flush() const {
  return view_.empty() || ::msync(view_.data(), view_.size(), MS_SYNC) == 0;
}

std::span<std::uint8_t> CuxMemoryMapped::From(std::uint64_t position) const {
  // Testing the lower bound first keeps the unsigned subtraction from wrapping.
  if (position < offset_ || position - offset_ >= view_.size()) return {};
  return view_.subspan(position - offset_);
}

}  // namespace cux::platform
