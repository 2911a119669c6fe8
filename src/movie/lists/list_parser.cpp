#include "movie/lists/list_parser.h"

#include <algorithm>

#include "movie/nodes/leaf_node.h"
#include "movie/tree/box_types.h"
#include "runtime/value/values.h"

namespace cux::movie {

BoxContext CuxAtomBlockParser::ChildContext() {
  BoxContext context = {context_.format_code, context_.depth};
  context.parent = this;
  return context;
}

// Fewer than 8 bytes at the end make no box; an empty box of 8 is one.
Result CuxAtomBlockParser::ParseBoxes(u64 prefix) {
  reserved_ = prefix;
  tail_ = {};
  const BoxContext context = ChildContext();
  const Extent boxes = {payload_.offset + prefix, payload_.length - prefix};
  const Result result = WalkBoxes(*stream_, boxes, kShortBoxHeader - 1, [&](BoxHeader& header) {
    if (!IsEndMark(header)) return CreateChildNode(header, context);
    // Only zeros behind the mark are unused; anything else may be boxes that the mark hides.
    const u64 behind = header.position + kShortBoxHeader;
    if (!IsAllZeroAt(*stream_, behind, payload_.End() - behind)) KeepTail(header.position, true);
    return kStopWalk;
  });
  if (Succeeded(result)) padding_ = MakeObject<CuxAtomFreeNode>(UnusedSize());
  return result;
}

void CuxAtomBlockParser::KeepTail(u64 position, bool after_mark) {
  tail_ = {position, payload_.End() - position};
  tail_after_mark_ = after_mark;
}

bool CuxAtomBlockParser::HoldsTail() {
  return (HasTail() && TailKeepsPlace()) ||
         std::ranges::any_of(children_.All(), [](const Ref<BoxNode>& child) {
           auto* list = ParserOf<CuxAtomBlockParser>(child.Get());
           return list && !child->Removed() && list->HoldsTail();
         });
}

bool CuxAtomBlockParser::Encloses(const BoxHeader& header, u64 excess) const {
  // Size 0 means the end of the file, where a list inside the movie header need not stay.
  const bool may_move = context_.depth > 1;
  return header.EndsBy(payload_.End() + excess) && !(header.open_ended && may_move);
}

Result CuxAtomBlockParser::CreateChildNode(BoxHeader& header, const BoxContext& context) {
  if (!Encloses(header)) return ParseResultBadFormat;
  if (header.type == Key::Free) return ResultOk;
  const Result result = children_.Attach(CreateNodeForType(header.type, context), *stream_, header);
  if (!IsContentFailure(result) && result != ResultNoInterface) return result;
  // A box whose content makes no sense, or lacks a child of the right class, is there as bytes.
  return children_.Attach(NewNodeOf<CuxAtomNode>(context), *stream_, header);
}

Result CuxAtomBlockParser::SetInNewChild(const Step& step, CuxVariant_i& value, u64 limit) {
  if (ReadOptionFlag(step.Path())) return ParseResultNotCreated;
  if (!TakesNewBoxes() || step.Is(Key::Free)) return ParseResultNotImplemented;
  Ref<BoxNode> node = CreateNodeForType(step.KeyValue(), ChildContext());
  node->Create(step.KeyValue());
  if (const Result result = node->Set(step.Inner(), value, kNoLimit); result != ResultOk) {
    return result;
  }
  Require(node->Size() <= Spare(limit), ParseResultTooLarge);
  AddChild(std::move(node));
  return ResultOk;
}

u64 CuxAtomBlockParser::Spare(u64 limit) {
  if (HasFixedSize()) return UnusedSize();
  return SpendsPadding() ? SpareOf(limit, ContentSize()) : BoxParser::Spare(limit);
}

u64 CuxAtomBlockParser::PaddingSize() {
  if (!padding_) return 0;
  if (SpendsPadding()) Check(padding_->SetSize(UnusedSize()));
  return padding_->Size();
}

u64 CuxAtomBlockParser::NewSize() {
  if (HasFixedSize()) {
    Require(ContentSize() <= payload_.length, ParseResultTooLarge);
    return payload_.length;
  }
  if (SpendsPadding()) return std::max(payload_.length, ContentSize());
  return ContentSize() + PaddingSize();
}

void CuxAtomBlockParser::WritePayload(const Sink& sink) {
  children_.Write(sink);
  WritePaddingAndTail(sink);
}

void CuxAtomBlockParser::WritePaddingAndTail(const Sink& sink) {
  const u64 padding = PaddingSize();
  const bool padding_behind = HasTail() && !tail_after_mark_ && padding < kShortBoxHeader;
  if (padding != 0 && !padding_behind) Check(padding_->WriteAt(&sink.stream, 0));
  if (HasTail()) CopyRange(*stream_, tail_.offset, tail_.length, sink.stream);
  if (padding != 0 && padding_behind) Check(padding_->WriteAt(&sink.stream, 0));
}

}  // namespace cux::movie
