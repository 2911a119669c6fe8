#include "movie/lists/thumbnail_list_parser.h"

#include "movie/hosted/thumbnail_node.h"
#include "movie/tree/box_types.h"

namespace cux::movie {

// No child falls back to bytes here, and one that overruns the list merely ends it.
Result CuxAtomPaddingBlockParser::CreateChildNode(BoxHeader& header, const BoxContext& context) {
  if (!header.CoversHeader()) return ParseResultBadFormat;
  if (header.type == Key::Free) return ResultOk;
  // An image that cannot end within the list is not opened: each of many might span the file.
  const u64 excess = header.type == Key::ZLDA ? CuxAtomTHMNode::kBytesBehindImage : 0;
  if (!Encloses(header, excess)) return kStopWalk;

  Ref<BoxNode> node = CreateNodeForType(header.type, context);
  if (const Result result = node->Attach(*stream_, header); Failed(result)) return result;
  if (auto* thumbnail = dynamic_cast<CuxAtomTHMNode*>(node.Get())) thumbnail->FitToImage();
  header.size = node->Size();
  if (header.EndsBy(payload_.End())) children_.Append(std::move(node));
  return ResultOk;
}

void CuxAtomPaddingBlockParser::WritePayload(const Sink& sink) {
  children_.Write(sink);
  // Zeros also where the list was made anew, and so took no padding from the file; then what
  // the file holds behind the mark that ends the list.
  WriteZeros(sink.stream, UnusedSize());
  if (HasTail()) CopyRange(*stream_, tail_.offset, tail_.length, sink.stream);
}

}  // namespace cux::movie
