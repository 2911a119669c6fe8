#include "jpeg/segments/app2/flashpix_parser.h"

#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {
namespace {

constexpr u32 kVersionOffset = kFlashpixSignature.size();
constexpr u8 kVersion = 0;
/// The chunk's data starts with its type.
constexpr u32 kHeaderSize = kVersionOffset + 1;
constexpr u8 kContentsList = 1;

constexpr u64 kMaxChunkSize = 65514;
constexpr u64 kStreamChunkHeaderSize = 7;
/// The size of an entity that is a storage and not a stream.
constexpr u32 kStorage = 0xFFFFFFFF;
constexpr u32 kDefaultValueSize = 1;
constexpr u32 kClassIdSize = 16;

/// The size of the contents list that `data` starts with, and of each stream chunk it calls for.
std::vector<u64> ChunkSizes(ByteView data) {
  ByteReader list(data, kBigEndian);
  Require(list.Left() != 0 && list.U8() == kContentsList, ParseResultBadFormat);
  std::vector<u64> sizes(1);
  for (u16 left = list.U16(); left != 0; --left) {
    const u32 size = list.U32();
    list.Skip(kDefaultValueSize);
    // The name, in UTF-16.
    while (list.U16() != 0) continue;
    if (size == kStorage) {
      list.Skip(kClassIdSize);
    } else {
      sizes.push_back(kStreamChunkHeaderSize + size);
    }
  }
  sizes.front() = list.Position();
  return sizes;
}

}  // namespace

constinit const CuxJPEGAPP2BaseParser::Format CuxJPEGAPP2FlashpixParser::kFormat = {
    .parser_type = kFlashpixParserType,
    .key = Key::Flashpix,
    .header_size = kHeaderSize,
    .without_element = ParseResultNotFound,
    .exists_without_chunks = true,
};

Result CuxJPEGAPP2FlashpixParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base,
                                       u32 length) {
  return ParserBoundary([&] {
    CuxJPEGAPP2Chunk chunk(Required(stream), base, length);
    const u8 type = ReadPayloadHeader<kHeaderSize + 1>(*stream, length, kFlashpixSignature).back();
    if (type == kContentsList && !chunks_.empty()) return ParseResultBadFormat;
    chunks_.push_back(std::move(chunk));
    placement_.base = base;
    return ResultOk;
  });
}

std::vector<Bytes> CuxJPEGAPP2FlashpixParser::Cut(ByteView data) const {
  std::vector<Bytes> payloads;
  ByteReader reader(data, kBigEndian);
  for (const u64 size : ChunkSizes(data)) {
    Require(size <= kMaxChunkSize, ParseResultTooLarge);
    ByteWriter writer(payloads.emplace_back(), kBigEndian);
    writer.Append(AsBytes(kFlashpixSignature)).U8(kVersion).Append(reader.Take(size));
  }
  return payloads;
}

ByteView CuxJPEGAPP2FlashpixParser::Outgoing(CuxJPEGAPP2Chunk& chunk) {
  const ByteSpan payload = chunk.Load();
  payload[kVersionOffset] = kVersion;
  return payload;
}

void CuxJPEGAPP2FlashpixParser::PrepareRewrite() {
  for (CuxJPEGAPP2Chunk& chunk : chunks_) Outgoing(chunk);
}

}  // namespace cux::jpeg
