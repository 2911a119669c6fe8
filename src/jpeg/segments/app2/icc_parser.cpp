/*
 * Puts each segment into the slot of chunks_ that its number names, so the profile joins in the
 * right order however the segments come. The first segment fixes the number of slots. Cut does the
 * reverse for a new value and numbers the payloads from 1.
 */
#include "jpeg/segments/app2/icc_parser.h"

#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {
namespace {

constexpr u32 kNumberOffset = kIccSignature.size();
constexpr u32 kCountOffset = kNumberOffset + 1;
constexpr u32 kHeaderSize = kCountOffset + 1;
constexpr std::size_t kChunkSize = 65492;

}  // namespace

constinit const CuxJPEGAPP2BaseParser::Format CuxJPEGAPP2IccParser::kFormat = {
    .parser_type = kIccParserType,
    .key = Key::Icc,
    .header_size = kHeaderSize,
    .without_element = ParseResultNotImplemented,
    .exists_without_chunks = false,
};

Result CuxJPEGAPP2IccParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    CuxJPEGAPP2Chunk chunk(Required(stream), base, length);
    const auto header = ReadPayloadHeader<kHeaderSize>(*stream, length, kIccSignature);
    const u8 number = header[kNumberOffset];
    const u8 count = header[kCountOffset];
    if (base == 0 && placement_.base != 0) return ParseResultBadFormat;
    if (number == 0 || number > count) return ParseResultBadFormat;

    if (chunks_.empty()) chunks_.resize(count);
    // The segments must agree on the count, and a number that has its slot filled already is
    // refused.
    if (chunks_.size() != count || !chunks_[number - 1].IsEmpty()) return ParseResultBadFormat;
    chunks_[number - 1] = std::move(chunk);
    if (placement_.base == 0) placement_.base = base;
    return ResultOk;
  });
}

std::vector<Bytes> CuxJPEGAPP2IccParser::Cut(ByteView data) {
  // Rounds up: 100000 bytes give (100000 + 65491) / 65492 = 2 chunks, of 65492 and 34508 bytes.
  // Empty data still gets one payload, with the header alone.
  const u8 count = Narrow<u8>(data.empty() ? 1 : (data.size() + kChunkSize - 1) / kChunkSize);
  std::vector<Bytes> payloads(count);
  ByteReader reader(data, kBigEndian);
  u8 number = 0;
  for (Bytes& payload : payloads) {
    ByteWriter writer(payload, kBigEndian);
    writer.Append(AsBytes(kIccSignature)).U8(++number).U8(count);
    writer.Append(reader.Take(std::min(reader.Left(), kChunkSize)));
  }
  return payloads;
}

CuxJPEGAPP2IccParser::CuxJPEGAPP2Chunk* CuxJPEGAPP2IccParser::FindChunk(u32 index) {
  for (CuxJPEGAPP2Chunk& chunk : chunks_) {
    // The index drops only at filled slots: with slot 1 empty, index 1 gives slot 2.
    if (!chunk.IsEmpty() && index-- == 0) return &chunk;
  }
  return nullptr;
}

}  // namespace cux::jpeg
