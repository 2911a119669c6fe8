#pragma once

#include "movie/lists/list_parser.h"

namespace cux::movie {

/// The movie header. Its children are the boxes in front of the first track; the rest is a tail
/// that is carried through unread.
///
/// Tracks address the media data by file position, and those are never adjusted. So a header with
/// tracks has a fixed size. The lists of user data in it keep theirs as long as their own padding
/// pays, and then take the header's room.
class CuxAtomMoovBlockParser : public CuxAtomBlockParser {
 public:
  Result Rebase(CuxStream_i* stream) override;

  u64 TailSize() const { return tail_.length; }
  /// For a header that is read again after a save, which may have put zeros behind the tracks: what
  /// follows the tracks' former `size` is still padding.
  void EndTailAfter(u64 size);

 protected:
  Result Parse() override;
  Result CreateChildNode(BoxHeader& header, const BoxContext& context) override;
};

}  // namespace cux::movie
