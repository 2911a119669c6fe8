#pragma once

#include "movie/nodes/free_node.h"
#include "movie/tree/box_parser.h"

namespace cux::movie {

/// A payload that is a run of boxes. Its 'free' boxes and trailing bytes are no children: together
/// they are the padding, which is written behind the children when the list is laid out anew.
///
/// A list of fixed size pays for what its children gain and lose from that padding. Any other list
/// keeps its padding and hands the difference on to the list around it.
///
/// The walk may leave a tail at the end of the payload that is carried through unread: the tracks
/// of the movie header, or what follows a header of zeros that ends the walk. Its bytes keep their
/// place, so a list with a tail has a fixed size.
class CuxAtomBlockParser : public RelayingBoxParser {
 public:
  u64 Spare(u64 limit) override;

  void FixSize() { size_fixed_ = true; }
  bool HasTail() const { return tail_.length != 0; }
  /// Whether this list or one inside it carries a tail.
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

  BoxContext ChildContext();
  u64 PaddingSize();
  /// From the box at `position` on, the payload is a tail. `after_mark` tells that a header of
  /// zeros stands there, in front of which zeros that make no box may go.
  void KeepTail(u64 position, bool after_mark);

  /// What the payload holds beside the children and the tail.
  u64 UnusedSize() const {
    return SpareOf(payload_.length, reserved_ + children_.Size() + tail_.length);
  }

  /// The bytes in front of the children that are neither children nor padding.
  u64 reserved_ = 0;
  Extent tail_;
  bool tail_after_mark_ = false;

 private:
  bool IsPaddingResizable() { return padding_ && (GetPaddingFlags() & kPaddingResizable) != 0; }
  bool HasFixedSize() { return size_fixed_ || IsPaddingResizable() || HasTail(); }
  /// Where the next walk finds the padding: in front of the tail. Zeros that make no box would
  /// break that walk in front of tracks, and go behind them.
  void WritePaddingAndTail(const Sink& sink);

  Ref<CuxAtomFreeNode> padding_;  ///< Null for a new box.
  bool size_fixed_ = false;
};

}  // namespace cux::movie
