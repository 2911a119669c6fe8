/*
 * Ties a node to a box in a stream or to a new, empty one, and writes it out again. The ways to
 * attach all end in Attach, which sets stream and header before Parse reads the payload. Size
 * takes the header length from the present payload size, and the write records tell where the box
 * last went.
 */
#include "movie/tree/box_node.h"

namespace cux::movie {

void BoxNode::Bind(CuxStream_i* stream, const BoxHeader& header) {
  stream_ = stream;
  header_ = header;
  flags_ = {};
  writes_.Forget(Drop::All);
}

Result BoxNode::Attach(CuxStream_i& stream, const BoxHeader& header) {
  if (!header.EndsBy(kNoLimit)) return ParseResultBadFormat;
  Bind(&stream, header);
  const Result result = ParserBoundary([&] { return Parse(); });
  // A box that fails to parse is let go, so the node keeps neither its stream nor its header.
  if (Failed(result)) Bind(nullptr, {});
  return result;
}

Result BoxNode::AttachAt(CuxStream_i& stream, u64 position) {
  const std::optional<BoxHeader> header = ReadBoxHeader(stream, position);
  return header ? Attach(stream, *header) : ParseResultBadData;
}

Result BoxNode::AttachBehind(u32 size_field, u32 type, CuxStream_i& stream) {
  const u64 behind = PositionOf(stream);
  Require(behind >= kShortBoxHeader, ParseResultBadData);
  // The stream has already passed both fields: standing at 48, it puts the start of the box at 40.
  const u64 position = behind - kShortBoxHeader;
  // A smaller field is no size, and only the header in the stream tells what it stands for.
  if (size_field < kShortBoxHeader) return AttachAt(stream, position);
  return Attach(stream, {.position = position, .size = size_field, .type = type});
}

void BoxNode::Create(u32 type) {
  Bind(nullptr, {.size = kShortBoxHeader, .type = type});
  StartEmpty();
}

Ref<BoxNode> BoxNode::Copy() {
  Ref<BoxNode> copy = NewOfKind();
  copy->SetContext(context_);
  // The copy parses the assembled bytes from 0, so pending edits become its stored content.
  Check(copy->AttachAt(*Assemble(*this), 0));
  return copy;
}

std::optional<u64> BoxNode::Locate(CuxPathBlockList_i* path) {
  if (PathStep(path)) return std::nullopt;
  return LatestPosition() + header_.length;
}

u64 BoxNode::Size() {
  const u64 payload_size = PayloadSize();
  return BoxHeaderLength(payload_size, header_.length) + payload_size;
}

void BoxNode::Write(const Sink& sink) {
  sink.Record(writes_, Size());
  // Inside a container something may come to lie behind an open-ended box.
  if (header_.open_ended && context_.depth == 0 && !Changed()) {
    // The stored header goes out byte for byte, which keeps the box open-ended.
    CopyRange(*stream_, header_.position, header_.length, sink.stream);
  } else {
    WriteBoxHeader(sink.stream, Type(), PayloadSize(), header_.length);
  }
  WritePayload(sink);
}

void BoxNode::CopyStoredPayload(const Sink& sink) {
  const Extent payload = StoredPayload();
  RequireRange(*stream_, payload.offset, payload.length);
  CopyRange(*stream_, payload.offset, payload.length, sink.stream);
}

void BoxNode::Patch(CuxStream_i& stream) {
  const Ref<CuxMemoryStream_i> box = Assemble(*this);
  // Goes to the stored position, not the last written one, and needs a box of unchanged size.
  WriteExactAt(stream, header_.position, BytesOf(*box));
}

}  // namespace cux::movie
