#pragma once

#include <span>
#include <string>
#include <vector>

#include "cux/variant.h"
#include "paths/model/path_step.h"
#include "paths/model/selection.h"

// What a path asks of a box.

namespace cux::movie {

/// The rest of a path, which may be null, and the indexes of the element that chose the box.
struct Address {
  CuxPathBlockList_i* path = nullptr;
  std::vector<u32> indexes;

  bool GoesBelow() const { return static_cast<bool>(PathStep(path)); }
  /// Whether the indexes pick single bytes; [*] means the whole.
  bool PicksBytes() const { return !indexes.empty() && indexes.front() != kAllIndexes; }
  /// A box that holds more than bytes takes no index, [0] or [*].
  bool SuitsContainer() const { return !PicksBytes() || SelectsLeaf(indexes); }
  bool CheckIndexes(u64 size) const;
};

/// A list's own element of a path.
class [[nodiscard]] Step : public PathStep {
 public:
  using PathStep::PathStep;

  /// What is asked of the box that the element names.
  Address Inner() const { return {Path(), Indexes()}; }
};

/// The element in front of the cursor, or null.
BlockInfo_i* PreviousElement(CuxPathBlockList_i& path);

/// Sets `out` to the bytes that the address picks: one as a Byte, several as a Byte array. If it
/// picks none, all the bytes become an array of the type `whole`.
Result GetBytesAt(ByteView bytes, const Address& address, VariantType whole, CuxVariant_i& out);

}  // namespace cux::movie
