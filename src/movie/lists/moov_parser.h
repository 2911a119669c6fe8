#pragma once

#include "movie/lists/list_parser.h"

namespace cux::movie {

/// The movie header. Its children are the boxes in front of the first track; the rest is a tail
/// that is carried through unread.
///
/// Tracks address the media data by file position, and those are never adjusted. So a header with
/// tracks has a fixed size, and so have the lists of user data in it.
class CuxAtomMoovBlockParser : public CuxAtomBlockParser {
 public:
  Result Rebase(CuxStream_i* stream) override;

  u64 TailSize() const { return reserved_; }
  bool HasTracks() const { return TailSize() != 0; }
  /// For a header that is read again after a save, which puts the padding behind the tail: what
  /// follows the tail's former `size` is still padding.
  void EndTailAfter(u64 size);

 protected:
  Result Parse() override;
  Result CreateChildNode(BoxHeader& header, const BoxContext& context) override;
  void WritePayload(const Sink& sink) override;

 private:
  u64 tail_offset_ = 0;
};

}  // namespace cux::movie
