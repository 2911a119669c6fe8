#pragma once

#include "tiff/entries/entry_node.h"

// The count, the records and the link of a directory, as every way of writing one lays them out.

namespace cux::tiff {

/// The records of `entries`, which are written from `position` of a target: at the next even
/// offset, so that the link, too, lies at an even offset. The list must outlive the block.
class DirectoryBlock {
 public:
  DirectoryBlock(u32 position, const EntryList& entries) : position_(position), entries_(entries) {}

  /// Where the records go, from the base.
  Extent Place() const {
    return {u64{position_} + EvenPadding(position_), DirectorySize(entries_.size())};
  }
  /// Writes the padding and the records, with the link 0, at the target's position, which is the
  /// one given. Returns where the link lies in the stream.
  u64 Write(const TiffTarget& target) const;

 private:
  u32 position_;
  const EntryList& entries_;
};

}  // namespace cux::tiff
