#pragma once

#include <span>
#include <vector>

#include "tiff/entries/entry_record.h"
#include "tiff/layout/byte_claims.h"

namespace cux::tiff {

/// Room in TIFF data for what a save writes anew while every other byte stays where it is: first
/// runs of zeros that nothing reaches, then the end of the data. Offsets count from the header.
///
/// Zeros are data too: a value of another program may hold them, through an offset that this
/// library does not know. So only those are room that a save of ours released, and those behind
/// the last byte of all that the save keeps. Bytes that are not zeros are never taken, and neither
/// are those of the parts that the save rewrites, which the file reads until the save switches to
/// their successors; but a save that writes a new file may fill them at once.
class FreeRoom {
 public:
  /// Whether a save may put new bytes where the parts lie that it rewrites.
  enum class Rewritten { InUse, Free };

  /// The data of `source` ends at `end`; `claims` tell what its parts take, and `released` is what
  /// earlier saves of ours released.
  FreeRoom(const TiffSource& source, const ByteClaims& claims, std::span<const Extent> released,
           u64 end, Rewritten rewritten = Rewritten::InUse);
  /// Room that stays empty: all goes behind `end`.
  explicit FreeRoom(u64 end) : end_(end), least_end_(end) {}

  /// The even offset of `size` bytes that are taken from now on. Fails beyond what an offset can
  /// hold, or where the end lies so far behind places that old parts lead to that a save would
  /// step over too much to reach it.
  u32 Take(u64 size);

  /// Where the data ends with all that was taken.
  u64 End() const { return end_; }
  /// Where the data may end instead, behind all that stays and all that was taken: what lies behind
  /// that is zeros that nothing claims, or parts that the save rewrites.
  u64 LeastEnd() const { return std::max(least_end_, taken_end_); }
  /// How many of the last bytes of the data are room still: what is taken next may fill them, and
  /// the data grows only behind them.
  u64 TailRoom() const;
  /// Whether bytes that nothing reaches hold anything but zeros, or were too many to look at all.
  bool HasUnreachedData() const { return unreached_data_; }

 private:
  void AddZeroRuns(ByteView bytes, u64 offset);

  /// How many bytes behind the data a save steps over, so that nothing it appends lands where an
  /// old part or link leads.
  static constexpr u64 kMaxSteppedOver = u64{64} << 10;

  /// By offset. Each starts at an even offset.
  std::vector<Extent> gaps_;
  /// By offset and apart.
  std::vector<Extent> ahead_;
  u64 end_;
  u64 least_end_;
  u64 taken_end_ = 0;
  u64 stepped_over_ = 0;
  bool unreached_data_ = false;
};

}  // namespace cux::tiff
