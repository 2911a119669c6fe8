#pragma once

#include <vector>

#include "zr3/boxes/atom_parser.h"

namespace cux::zr3 {

/// Where the samples of a track lie, as its 'stsc', 'stsz' and 'co64' or 'stco' boxes say. A
/// missing box fails with ParseResultNotFound, and tables that contradict one another with
/// ParseResultBadFormat.
class ZRXSampleTable {
 public:
  explicit ZRXSampleTable(CuxZRXAtomParser& track);

  u32 Count() const { return count_; }
  /// A sample that no chunk holds is empty, at offset 0.
  Range At(u32 sample) const;

  /// Whether the track's samples are made of metadata records.
  bool IsTimedMetadata() const { return is_timed_metadata_; }

 private:
  struct Chunk {
    u64 offset;
    u32 first_sample;
  };

  void ReadSizes(ByteView sizes);
  /// `offsets` holds their count and then numbers of `offset_width` bytes.
  void ReadChunks(ByteView runs, ByteView offsets, u32 offset_width);
  /// The total size of the samples before one.
  u64 SizeBefore(u32 sample) const;

  CuxStream_i* stream_;
  u32 count_ = 0;
  u32 count_in_chunks_ = 0;
  /// 0 when the sizes differ.
  u32 common_size_ = 0;
  std::vector<u64> size_before_;
  std::vector<Chunk> chunks_;
  bool is_timed_metadata_ = false;
};

}  // namespace cux::zr3
