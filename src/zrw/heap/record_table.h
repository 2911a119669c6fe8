#pragma once

#include <map>
#include <optional>
#include <set>

#include "zrw/heap/heap_directory.h"

namespace cux::zrw {

/// The tags whose bytes also belong to another record or to the directory, so that an edit of one
/// would damage the other.
std::set<u16> EntangledTags(const std::vector<HeapDirectoryEntry>& entries, u64 heap_length);

/// Where the values of a property heap's records lie.
struct RecordTable {
  /// Sub-heaps are refused at this depth; the outermost heap has depth 0.
  static constexpr u32 kMaxDepth = 16;

  /// Takes any bytes: what is wrong with them shows in the result.
  static RecordTable Read(ByteView heap, ByteOrder order, u32 depth);

  /// The first record of each tag. It has no extent when its value cannot be trusted: it leaves the
  /// heap, or it is a sub-heap through which a walk might not end.
  std::map<u16, std::optional<Extent>> values;
  /// See EntangledTags.
  std::set<u16> entangled;
  /// False when the directory could not be read to its end.
  bool complete = false;
};

}  // namespace cux::zrw
