/*
 * Compares the size that a node announces with how far its write moves the target.
 */
#include "zr3/tree/node.h"

namespace cux::zr3 {

u64 WriteChecked(Node& node, CuxStream_i& target) {
  const u64 size = node.GetSize();
  const u64 start = PositionOf(target);
  node.WriteTo(target);
  Require(PositionOf(target) - start == size, ParseResultFailed);
  return size;
}

}  // namespace cux::zr3
