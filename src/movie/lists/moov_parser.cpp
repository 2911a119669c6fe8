#include "movie/lists/moov_parser.h"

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
  reserved_ = payload_.End() - header.position;
  return kStopWalk;
}

bool CuxAtomMoovBlockParser::TailMoves() {
  const u64 padding = PaddingSize();
  return padding != 0 && padding < kShortBoxHeader;
}

void CuxAtomMoovBlockParser::CopyTail(const Sink& sink) {
  if (HasTracks()) CopyRange(*stream_, payload_.End() - reserved_, reserved_, sink.stream);
}

void CuxAtomMoovBlockParser::WritePayload(const Sink& sink) {
  children_.Write(sink);
  if (TailMoves()) {
    CopyTail(sink);
    WritePadding(sink);
  } else {
    WritePadding(sink);
    CopyTail(sink);
  }
}

void CuxAtomMoovBlockParser::Patch(CuxStream_i& stream) {
  if (!HasTracks() || children_.KeepsLayout() || TailMoves()) return BoxParser::Patch(stream);
  const Ref<CuxMemoryStream_i> head = NewMemoryStream();
  CuxAtomBlockParser::WritePayload({*head});
  WriteExactAt(stream, payload_.offset, BytesOf(*head));
}

}  // namespace cux::movie
