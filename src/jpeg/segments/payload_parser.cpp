/*
 * Runs load, write, re-base and size operations over the payloads that a derived class supplies.
 * Edits that the derived class keeps in another form reach the payloads through UpdatePayloads,
 * which is therefore called before flags or sizes are read and before a rewrite.
 */
#include "jpeg/segments/payload_parser.h"

namespace cux::jpeg {

Result PayloadParser::LoadAll() {
  return ParserBoundary([&] {
    for (SegmentPayload& payload : Payloads()) payload.Load();
  });
}

Result PayloadParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // Only the payloads count here, not what a hosted parser says of its own size.
    Require(!PayloadParser::Changes().size_changed, ParseResultNotOpened);
    for (SegmentPayload& payload : Payloads()) payload.WriteInPlace(target, fixed_size_);
  });
}

Result PayloadParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    if (flags_.removed) return;
    // Pending edits go in first, so that PrepareRewrite sees the final payloads. Both run before
    // anything is written, so a failure in either leaves the target as it was.
    UpdatePayloads();
    PrepareRewrite();
    if (written_offset) *written_offset = static_cast<u32>(PositionOf(target));
    for (SegmentPayload& payload : Payloads()) {
      // The place of one that the file lacks.
      if (!payload.IsEmpty()) payload.WriteAt(target, base, marker_);
    }
  });
}

Result PayloadParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    for (SegmentPayload& payload : Payloads()) payload.Rebase(source, base);
    placement_.base = base;
    flags_ = {};
  });
}

Result PayloadParser::DropWriteRecords(Drop how) {
  for (SegmentPayload& payload : Payloads()) payload.DropWriteRecords(how);
  return ResultOk;
}

ChangeFlags PayloadParser::Changes() {
  UpdatePayloads();
  return flags_;
}

u64 PayloadParser::PayloadSize() {
  UpdatePayloads();
  u64 size = 0;
  for (const SegmentPayload& payload : Payloads()) size += payload.Size();
  return size;
}

void PayloadParser::ReplacePayloads(std::vector<SegmentPayload>& payloads,
                                    std::vector<Bytes> contents) {
  // Taken before the resize, after which the counts agree. Going from three payloads to two drops
  // the last one and counts as a size change even when the two that stay are the same.
  const bool count_changes = payloads.size() != contents.size();
  payloads.resize(contents.size());
  if (count_changes) flags_.MarkResized();
  for (std::size_t i = 0; i < contents.size(); ++i) {
    payloads[i].Replace(std::move(contents[i]));
    flags_ |= payloads[i].Changes();
  }
}

}  // namespace cux::jpeg
