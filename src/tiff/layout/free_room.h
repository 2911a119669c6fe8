#pragma once

#include <vector>

#include "tiff/entries/entry_record.h"

namespace cux::tiff {

/// Room in TIFF data for what a save writes anew while every other byte stays where it is: first
/// runs of zeros that nothing reaches, then the end of the data. Offsets count from the header.
///
/// Bytes that nothing reaches but that are not zeros may still be read by another program, through
/// an offset that this library does not know, so they are never taken.
class FreeRoom {
 public:
  /// The data of `source` ends at `end`; `reached` are the extents that its parts take.
  FreeRoom(const TiffSource& source, std::vector<Extent> reached, u64 end);
  /// Room that stays empty: all goes behind `end`.
  explicit FreeRoom(u64 end) : end_(end) {}

  /// The even offset of `size` bytes that are taken from now on. Fails beyond what an offset can
  /// hold.
  u32 Take(u64 size);

  /// Where the data ends with all that was taken.
  u64 End() const { return end_; }
  /// Whether bytes that nothing reaches hold anything but zeros, or were too many to look at all.
  bool HasUnreachedData() const { return unreached_data_; }

 private:
  void AddZeroRuns(ByteView bytes, u64 offset);

  /// By offset. Each starts at an even offset.
  std::vector<Extent> gaps_;
  u64 end_;
  bool unreached_data_ = false;
};

}  // namespace cux::tiff
