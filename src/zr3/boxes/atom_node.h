#pragma once

#include <optional>

#include "paths/codecs/box_header.h"
#include "zr3/tree/nesting.h"
#include "zr3/tree/node.h"

namespace cux::zr3 {

/// A member of a box list: a box, or the bytes at the end of the list that are none.
class CuxZRXAtomNode {
 public:
  /// The box at the start of `rest`, or else all of `rest` under the key Unknown.
  static CuxZRXAtomNode Read(const Range& rest, Nesting nesting);

  /// The box type, or the pseudo type of one of the maker's 'uuid' boxes.
  u32 Key() const { return key_; }
  /// A 'free' box or trailing zeros: room that the other boxes of the list may take.
  bool IsSlack() const { return is_slack_; }
  Node& Payload() const { return *payload_; }

  u64 GetSize() const;
  void WriteTo(CuxStream_i& target) const;

 private:
  CuxZRXAtomNode() = default;

  u32 key_ = Zr3Key::Unknown;
  /// The type in the header; none for bytes that are no box.
  std::optional<u32> type_;
  bool is_slack_ = false;
  NodePtr payload_;
};

}  // namespace cux::zr3
