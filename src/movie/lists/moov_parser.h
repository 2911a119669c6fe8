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
  void Patch(CuxStream_i& stream) override;

  bool HasTracks() const { return reserved_ != 0; }

 protected:
  Result Parse() override;
  Result CreateChildNode(BoxHeader& header, const BoxContext& context) override;
  void WritePayload(const Sink& sink) override;

 private:
  /// The padding goes in front of the tail, which then stays where it is. Only padding that is too
  /// small for a box cannot stand there.
  bool TailMoves();
  void CopyTail(const Sink& sink);
};

}  // namespace cux::movie
