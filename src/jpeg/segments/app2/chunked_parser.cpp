/*
 * Serves reads and edits of one run of bytes that lies spread over the payloads in chunks_. A path
 * call checks its step against the key and index rules, then reaches the bytes through hooks of
 * the derived class: FindChunk for a single chunk, Cut for a new value. Removal only marks the
 * flags and leaves chunks_ as it is, so a read has to look at the flags before the chunks.
 */
#include "jpeg/segments/app2/chunked_parser.h"

#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

bool HasSeveralIndexes(const PathStep& step) { return step.Element().GetIndexCount() > 1; }

/// kAllIndexes when the step addresses the whole run.
u32 ChunkIndex(const PathStep& step) { return step.Element().GetIndex(0); }

}  // namespace

// Keeps a reference to the format, so the caller has to pass one that outlives the parser.
CuxJPEGAPP2BaseParser::CuxJPEGAPP2BaseParser(const Format& format)
    : PayloadParser(format.parser_type, kApp2, kApp2, format.header_size), format_(format) {}

Result CuxJPEGAPP2BaseParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (IsAbsent()) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) return format_.without_element;
    if (HasSeveralIndexes(step)) return ParseResultOutOfRange;
    if (!step.IsLast() || !step.Is(format_.key)) return ParseResultNotFound;

    // Owns the bytes that `data` views when the whole run is asked for, so it has to live until
    // DecodeArray has read them.
    Bytes joined;
    ByteView data;
    if (ChunkIndex(step) == kAllIndexes) {
      joined = JoinedData();
      data = joined;
    } else {
      CuxJPEGAPP2Chunk* chunk = FindChunk(ChunkIndex(step));
      if (!chunk) return ParseResultOutOfRange;
      // The header of the payload is cut off here, while GetSegmentData hands it out with the
      // data.
      data = chunk->Load().subspan(format_.header_size);
    }
    if (data.empty()) return ParseResultNotFound;
    DecodeArray(VariantType::Undefined, data, kBigEndian, out);
    return ResultOk;
  });
}

Result CuxJPEGAPP2BaseParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    const PathStep step(path);
    Require(step.Is(format_.key), ParseResultNotImplemented);
    Require(!HasSeveralIndexes(step) && ChunkIndex(step) == kAllIndexes, ParseResultOutOfRange);
    Require(step.IsLast(), ParseResultNotFound);
    const Bytes data = OpaqueBytesOf(new_value);
    // A removed block goes on even when the data is equal, because the lines below are what brings
    // it back.
    if (!flags_.removed && Holds(data)) return;
    // Cut runs before anything is replaced, so data that it refuses leaves the old chunks and
    // flags in place.
    ReplacePayloads(chunks_, Cut(data));
    flags_.modified = true;
    flags_.removed = false;
  });
}

Result CuxJPEGAPP2BaseParser::RemoveAt(CuxPathBlockList_i* path) {
  if (flags_.removed) return ParseResultNotFound;
  const PathStep step(path);
  if (!step) return format_.without_element;
  if (IsAbsent() || !step.IsLast() || !step.Is(format_.key)) return ParseResultNotFound;
  if (HasSeveralIndexes(step) || ChunkIndex(step) != kAllIndexes) return ParseResultOutOfRange;
  flags_.MarkRemoved();
  return ResultOk;
}

Result CuxJPEGAPP2BaseParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (IsAbsent()) return ParseResultNotFound;
    if (PathStep(path)) return ParseResultNotImplemented;
    return out.SetText(GetElementName(format_.key, ElementId::None).c_str());
  });
}

Result CuxJPEGAPP2BaseParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    Required(exists) =
        !IsAbsent() &&
        (!step || (step.Is(format_.key) && step.IsLast() && !HasSeveralIndexes(step)));
  });
}

Result CuxJPEGAPP2BaseParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    // The chunks may lie anywhere, so the block as a whole has no other offset than 0.
    const bool is_block = !flags_.removed && (!path || !path->Current());
    ReportOffset(is_block ? std::optional<u64>(0) : std::nullopt, offset, found);
  });
}

Result CuxJPEGAPP2BaseParser::AppendSegment(u32 length, CuxStream_i* stream) {
  return Init(stream, kLittleEndian, placement_.base, length);
}

Result CuxJPEGAPP2BaseParser::GetSegmentCount(u32* count) {
  return ParserBoundary([&] {
    // Empty places do not count: of three places with the second one empty the count is 2, and
    // FindChunk takes the indexes 0 and 1.
    const auto missing = std::ranges::count_if(chunks_, &CuxJPEGAPP2Chunk::IsEmpty);
    Required(count) = Narrow<u32>(chunks_.size() - missing);
  });
}

Result CuxJPEGAPP2BaseParser::GetSegmentData(i32 index, CuxVariant_i* out) {
  return ParserBoundary([&] {
    CuxVariant_i& value = Required(out);
    Require(!flags_.removed, ParseResultNotFound);
    // A negative index is taken as 0 and so asks for the first chunk.
    CuxJPEGAPP2Chunk* chunk = FindChunk(std::max(index, 0));
    Require(chunk != nullptr, ParseResultOutOfRange);
    DecodeArray(VariantType::Undefined, Outgoing(*chunk), kBigEndian, value);
  });
}

void CuxJPEGAPP2BaseParser::RequireComplete() const {
  Require(std::ranges::none_of(chunks_, &CuxJPEGAPP2Chunk::IsEmpty), ParseResultBadFormat);
}

bool CuxJPEGAPP2BaseParser::IsAbsent() const {
  return flags_.removed || (chunks_.empty() && !format_.exists_without_chunks);
}

Bytes CuxJPEGAPP2BaseParser::JoinedData() {
  // A gap would shift all the bytes behind it, so a run with an empty place fails here, though
  // GetValueAt can still read its chunks one by one.
  RequireComplete();
  Bytes data;
  data.reserve(PayloadSize());
  ByteWriter writer(data, kBigEndian);
  for (CuxJPEGAPP2Chunk& chunk : chunks_) writer.Append(chunk.Load().subspan(format_.header_size));
  return data;
}

}  // namespace cux::jpeg
