#include "movie/lists/moov_parser.h"

#include <algorithm>

#include "movie/tree/box_types.h"

namespace cux::movie {

Result CuxAtomMoovBlockParser::Parse() {
  const Result result = ParseBoxes(0);
  if (Failed(result) || !HasTail()) return result;
  FixSize();
  for (const Ref<BoxNode>& child : children_.All()) {
    if (child->Type() != Key::Udta && child->Type() != Key::Uuid) continue;
    if (auto* list = ParserOf<CuxAtomBlockParser>(child.Get())) list->SpendPadding();
  }
  return ResultOk;
}

Result CuxAtomMoovBlockParser::CreateChildNode(BoxHeader& header, const BoxContext& context) {
  if (header.type != Key::Trak) return CuxAtomBlockParser::CreateChildNode(header, context);
  KeepTail(header.position, false);
  return kStopWalk;
}

Result CuxAtomMoovBlockParser::Rebase(CuxStream_i* stream) {
  const u64 tail_size = TailSize();
  const Result result = BoxParser::Rebase(stream);
  if (Succeeded(result)) EndTailAfter(tail_size);
  return result;
}

void CuxAtomMoovBlockParser::EndTailAfter(u64 size) {
  // A tail behind a mark starts earlier when zeros went in front of it, and keeps its end.
  if (size != 0 && !tail_after_mark_) tail_.length = std::min(tail_.length, size);
}

}  // namespace cux::movie
