#include "movie/lists/moov_parser.h"

#include <algorithm>

#include "movie/tree/box_types.h"

namespace cux::movie {

Result CuxAtomMoovBlockParser::Parse() {
  const Result result = ParseBoxes(0);
  if (Failed(result) || !HasTracks()) return result;
  FixSize();
  for (const Ref<BoxNode>& child : children_.All()) {
    if (child->Type() != Key::Udta && child->Type() != Key::Uuid) continue;
    if (auto* list = ParserOf<CuxAtomBlockParser>(child.Get())) list->FixSize();
  }
  return ResultOk;
}

Result CuxAtomMoovBlockParser::CreateChildNode(BoxHeader& header, const BoxContext& context) {
  if (header.type != Key::Trak) return CuxAtomBlockParser::CreateChildNode(header, context);
  tail_offset_ = header.position;
  reserved_ = payload_.End() - tail_offset_;
  return kStopWalk;
}

void CuxAtomMoovBlockParser::WritePayload(const Sink& sink) {
  children_.Write(sink);
  if (HasTracks()) CopyRange(*stream_, tail_offset_, TailSize(), sink.stream);
  WritePadding(sink);
}

Result CuxAtomMoovBlockParser::Rebase(CuxStream_i* stream) {
  const u64 tail_size = TailSize();
  const Result result = BoxParser::Rebase(stream);
  if (Succeeded(result)) EndTailAfter(tail_size);
  return result;
}

void CuxAtomMoovBlockParser::EndTailAfter(u64 size) {
  if (size != 0) reserved_ = std::min(reserved_, size);
}

}  // namespace cux::movie
