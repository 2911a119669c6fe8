#pragma once

#include <map>
#include <vector>

#include "jpeg/root/mp_images.h"

namespace cux::jpeg {

/// Writes a JPEG anew, all but its trailer: the segments, the multi-picture images, and byte for
/// byte whatever lies in front of, between and behind those images.
class ImageWriter {
 public:
  /// `body` is the range of `source`, which may be null, from the SOI up to the trailer.
  ImageWriter(SegmentList& segments, const MpImages& images, CuxStream_i* source, Extent body);

  /// How many bytes Write writes.
  u64 Size() const;

  /// Writes into an empty store, and makes every multi-picture index describe the result.
  void Write(CuxStream_i& store);

 private:
  struct WrittenIndex {
    const Segment* segment;
    Extent payload;
  };

  /// A run of the source that was carried through, by where it was and where it is.
  struct Move {
    u64 from;
    u64 to;
  };

  std::vector<WrittenIndex> WriteSegments(CuxStream_i& store);
  void WriteImages(CuxStream_i& store);
  void CarryUpTo(u64 end, CuxStream_i& store);
  u64 Moved(u64 offset) const;
  void RewriteMpfEntries(const WrittenIndex& index, bool lists_images, CuxStream_i& store) const;

  SegmentList& segments_;
  const MpImages& images_;
  CuxStream_i* source_;
  Extent body_;
  u64 old_primary_end_;

  /// The offset in the source up to which all has been written.
  u64 done_;
  u64 primary_end_ = 0;
  std::vector<Move> moves_;
  std::map<MpType, Extent> written_images_;
};

}  // namespace cux::jpeg
