#pragma once

#include <algorithm>

#include "movie/nodes/free_node.h"
#include "movie/tree/box_parser.h"

namespace cux::movie {

/// A payload that is a run of boxes. Its 'free' boxes and trailing bytes are no children: together
/// they are the padding, which is written behind the children when the list is laid out anew.
///
/// A list that spends its padding pays from it for what its children gain and lose, and so keeps
/// its size while the padding lasts; beyond that it grows as far as the room of the list around it
/// allows. A list of fixed size never grows. Any other list keeps its padding and hands the
/// difference on to the list around it.
///
/// The walk may leave a tail at the end of the payload that is carried through unread: the tracks
/// of the movie header, or what follows a header of zeros that ends the walk. Its bytes keep their
/// place, so a list with such a tail has a fixed size.
class CuxAtomBlockParser : public RelayingBoxParser {
 public:
  u64 Spare(u64 limit) override;

  void FixSize() { size_fixed_ = true; }
  void SpendPadding() { spends_padding_ = true; }
  bool HasTail() const { return tail_.length != 0; }
  /// Whether this list or one inside it carries a tail that keeps its place.
  bool HoldsTail();

 protected:
  Result Parse() override { return ParseBoxes(0); }
  u64 NewSize() override;
  void WritePayload(const Sink& sink) override;
  Ref<BoxParser> NewOfKind() override { return MakeObject<CuxAtomBlockParser>(); }
  Result SetInNewChild(const Step& step, CuxVariant_i& value, u64 limit) override;

  /// Walks the payload from `prefix` bytes on.
  Result ParseBoxes(u64 prefix);
  /// Whether a box ends at most `excess` bytes behind the payload, wherever that comes to lie.
  bool Encloses(const BoxHeader& header, u64 excess = 0) const;
  /// Makes the child for one box of the walk, if it is to have one.
  virtual Result CreateChildNode(BoxHeader& header, const BoxContext& context);
  virtual bool TakesNewBoxes() { return IsPaddingResizable(); }
  /// Whether what may be boxes behind a header of zeros must stay where it is. It otherwise moves
  /// with the children in front of it.
  virtual bool TailKeepsPlace() { return true; }

  BoxContext ChildContext();
  u64 PaddingSize();
  /// From the box at `position` on, the payload is a tail. `after_mark` tells that a header of
  /// zeros stands there, in front of which zeros that make no box may go.
  void KeepTail(u64 position, bool after_mark);

  u64 ContentSize() const { return reserved_ + children_.Size() + tail_.length; }
  /// What the payload holds beside the children and the tail.
  u64 UnusedSize() const { return payload_.length - std::min(payload_.length, ContentSize()); }

  /// The bytes in front of the children that are neither children nor padding.
  u64 reserved_ = 0;
  Extent tail_;
  bool tail_after_mark_ = false;

 private:
  bool IsPaddingResizable() { return padding_ && (GetPaddingFlags() & kPaddingResizable) != 0; }
  bool HasFixedSize() { return size_fixed_ || (HasTail() && TailKeepsPlace()); }
  bool SpendsPadding() { return spends_padding_ || IsPaddingResizable() || HasFixedSize(); }
  /// Where the next walk finds the padding: in front of the tail. Zeros that make no box would
  /// break that walk in front of tracks, and go behind them.
  void WritePaddingAndTail(const Sink& sink);

  Ref<CuxAtomFreeNode> padding_;  ///< Null for a new box.
  bool size_fixed_ = false;
  bool spends_padding_ = false;
};

}  // namespace cux::movie
