#include "trailer/optional_data/optional_block_parser.h"

#include <algorithm>

#include "paths/interfaces/parser_types.h"
#include "runtime/value/values.h"
#include "trailer/optional_data/optional_data_block_node.h"

namespace cux::trailer {
namespace {

template <class Part>
std::optional<Part> ReadPart(CuxStream_i& source, u64 position) {
  return Part::Decode(ReadArrayAt<Part::kSize>(source, position, ParseResultBadFormat));
}

std::unique_ptr<CuxOptionalAppDataNode> NewNode(u32 id) {
  if (CuxOptionalAppDataBlockNode::Serves(id)) {
    return std::make_unique<CuxOptionalAppDataBlockNode>(id);
  }
  return std::make_unique<CuxOptionalAppDataNode>(id);
}

}  // namespace

CuxOptionalBlockParser::CuxOptionalBlockParser()
    : Extended(Traits{.parser_type = kTrailerParserType,
                      .byte_order = kBigEndian,
                      .status_kind = Key::OptionalData,
                      .names_parent = ElementId::OptionalData,
                      .nests = true,
                      .update_revives = false}) {}

Result CuxOptionalBlockParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 /*base*/,
                                    u32 /*length*/) {
  return OpenStream(stream);
}

Result CuxOptionalBlockParser::OpenStream(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    const u64 end = PositionOf(source);
    if (end < kFrameSize) return ParseResultBadFormat;
    const std::optional<Footer> footer = ReadPart<Footer>(source, end - Footer::kSize);
    if (!footer || footer->area_length > end - kFrameSize) return ParseResultBadFormat;
    const u64 start = end - kFrameSize - footer->area_length;
    const std::optional<Header> header = ReadPart<Header>(source, start);
    if (!header || header->area_length != footer->area_length) return ParseResultBadFormat;

    Records records = LoadRecords(source, start, footer->area_length);
    Reset();
    records_ = std::move(records);
    placement_.offset = start;
    placement_.length = end - start;
    header_kept_ = header->kept;
    footer_tail_ = footer->tail;
    tail_changed_ = false;
    return ResultOk;
  });
}

// A record that reaches beyond the area ends with it. Of several with one id the first counts.
RecordBlockParser::Records CuxOptionalBlockParser::LoadRecords(CuxStream_i& source, u64 start,
                                                               u32 area_length) {
  Records records;
  const u64 end = u64{Header::kSize} + area_length;
  for (u64 at = Header::kSize; at < end;) {
    const std::optional<RecordHeader> header = ReadPart<RecordHeader>(source, start + at);
    if (!header) Fail(ParseResultBadFormat);
    at += RecordHeader::kSize;
    if (at <= end && !records.contains(header->id)) {
      std::unique_ptr<CuxOptionalAppDataNode> record = NewNode(header->id);
      record->Init(source, start, {at, std::min<u64>(header->length, end - at)});
      records.emplace(header->id, std::move(record));
    }
    at += header->length;
  }
  return records;
}

std::unique_ptr<RecordNode> CuxOptionalBlockParser::CreateRecordNode(u32 id) const {
  return NewNode(id);
}

Ref<Block> CuxOptionalBlockParser::Clone() {
  const Ref<CuxMemoryStream_i> bytes = NewMemoryStream();
  WriteThroughStore(*bytes, std::nullopt);
  Ref<Block> copy = MakeObject<CuxOptionalBlockParser>();
  Check(copy->OpenStream(bytes.Get()));
  ApplyStatus(*copy, StatusOf(*this));
  return copy;
}

Result CuxOptionalBlockParser::SetFooterTail(u32 value) {
  tail_changed_ |= value != footer_tail_;
  footer_tail_ = value;
  return ResultOk;
}

Result CuxOptionalBlockParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  const Result result = RecordBlockParser::GetModifiedFlags(modified, size_changed, removed);
  if (Succeeded(result) && tail_changed_) *modified = true;
  return result;
}

Result CuxOptionalBlockParser::GetSize(u64* size) {
  return ParserBoundary([&] {
    const ChangeFlags flags = Flags();
    const bool as_read = placement_.length != 0 && !flags.size_changed && !flags.removed;
    Required(size) = as_read ? placement_.length : kFrameSize + RecordsSize();
  });
}

void CuxOptionalBlockParser::Build(CuxStream_i& store, std::optional<u64> base) {
  const u32 area_length = Narrow<u32>(RecordsSize());
  WriteExact(store, Header{header_kept_, area_length}.Encode());
  WriteRecords(store, base);
  Require(PositionOf(store) == u64{Header::kSize} + area_length, ParseResultFailed);
  WriteExact(store, Footer{area_length, footer_tail_}.Encode());
}

Result CuxOptionalBlockParser::WriteAt(CuxStream_i* stream, u64 /*base*/, u32* written_offset) {
  return RecordedWrite(stream, 0, written_offset, [&](CuxStream_i& target) {
    if (flags_.removed) {
      ResizeTo(target, PositionOf(target));
    } else {
      WriteThroughStore(target, 0);
    }
  });
}

Result CuxOptionalBlockParser::Rebase(CuxStream_i* stream, u64 /*base*/) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    placement_.Rebase(0);
    tail_changed_ = false;
    RebaseRecords(&source, placement_.offset);
  });
}

}  // namespace cux::trailer
