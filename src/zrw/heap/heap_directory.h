#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "paths/changes/placement.h"

// A heap is a run of record data with a directory, whose offset is the heap's last four bytes. All
// offsets count from the heap's start.

namespace cux::zrw {

constexpr u32 kDirectoryOffsetSize = sizeof(u32);
/// An empty directory and its offset.
constexpr u32 kMinHeapSize = sizeof(u16) + kDirectoryOffsetSize;
constexpr u32 kMaxTag = 0xFFFF;

struct HeapDirectoryEntry {
  u16 tag;
  /// What the eight bytes behind the tag say, when they are a size and an offset. Unchecked.
  Extent data;
  /// Where those eight bytes are.
  Extent fields;
};

/// Reads a run of bytes that lies within the heap.
using HeapReader = std::function<Bytes(Extent)>;

/// The entries in file order; nothing when the directory does not lie within the heap.
std::optional<std::vector<HeapDirectoryEntry>> ReadHeapDirectory(u64 heap_length, ByteOrder order,
                                                                 const HeapReader& read);

/// Where a directory that is not empty lies: its count and its entries.
Extent DirectoryExtent(const std::vector<HeapDirectoryEntry>& entries);

}  // namespace cux::zrw
