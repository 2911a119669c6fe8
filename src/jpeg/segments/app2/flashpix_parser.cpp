#include "jpeg/segments/app2/flashpix_parser.h"

#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {
namespace {

constexpr u32 kVersionOffset = kFlashpixSignature.size();
constexpr u8 kVersion = 0;
/// The chunk's data starts with its type.
constexpr u32 kHeaderSize = kVersionOffset + 1;
constexpr u8 kContentsList = 1;
constexpr u8 kStreamData = 2;

constexpr u64 kMaxChunkSize = 65514;
constexpr u64 kStreamChunkHeaderSize = 7;
/// The size of an entity that is a storage and not a stream.
constexpr u32 kStorage = 0xFFFFFFFF;
constexpr u32 kDefaultValueSize = 1;
constexpr u32 kClassIdSize = 16;

/// The entries of a contents list, by their index: the size of each stream, nothing for a storage.
struct ContentsList {
  u64 size = 0;
  std::vector<std::optional<u32>> streams;
};

ContentsList ReadContentsList(ByteView data) {
  ByteReader list(data, kBigEndian);
  Require(list.Left() != 0 && list.U8() == kContentsList, ParseResultBadFormat);
  ContentsList contents;
  for (u16 left = list.U16(); left != 0; --left) {
    const u32 size = list.U32();
    list.Skip(kDefaultValueSize);
    // The name, in UTF-16.
    while (list.U16() != 0) continue;
    if (size == kStorage) list.Skip(kClassIdSize);
    contents.streams.push_back(size == kStorage ? std::nullopt : std::optional(size));
  }
  contents.size = list.Position();
  return contents;
}

/// What a chunk of stream data says of itself.
struct StreamChunkHeader {
  u16 entry;
  u32 offset;

  static StreamChunkHeader Read(ByteView chunk) {
    ByteReader header(chunk, kBigEndian);
    Require(header.U8() == kStreamData, ParseResultBadFormat);
    const u16 entry = header.U16();
    return {entry, header.U32()};
  }
};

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

std::vector<Bytes> CuxJPEGAPP2FlashpixParser::Cut(ByteView data) {
  std::vector<Bytes> payloads;
  const auto add = [&](ByteView chunk) {
    Require(chunk.size() <= kMaxChunkSize, ParseResultTooLarge);
    ByteWriter(payloads.emplace_back(), kBigEndian)
        .Append(AsBytes(kFlashpixSignature))
        .U8(kVersion)
        .Append(chunk);
  };
  const ContentsList contents = ReadContentsList(data);
  ByteReader reader(data, kBigEndian);
  add(reader.Take(contents.size));
  // Each chunk names the stream that it carries a piece of, in whatever order; a stream may take
  // several. A piece is as long as the file had it, else as the rest of its stream or a segment.
  std::vector<u64> done(contents.streams.size());
  u64 left = 0;
  for (const std::optional<u32>& size : contents.streams) left += size.value_or(0);
  while (left != 0) {
    const StreamChunkHeader header = StreamChunkHeader::Read(reader.Rest());
    Require(header.entry < contents.streams.size() && contents.streams[header.entry] &&
                header.offset == done[header.entry],
            ParseResultBadFormat);
    const u64 rest = *contents.streams[header.entry] - header.offset;
    u64 piece = std::min(rest, kMaxChunkSize - kStreamChunkHeaderSize);
    if (const std::optional<u64> stored = StoredPieceSize(header.entry, header.offset))
      piece = std::min(rest, *stored);
    Require(piece != 0, ParseResultBadFormat);
    add(reader.Take(kStreamChunkHeaderSize + piece));
    done[header.entry] += piece;
    left -= piece;
  }
  return payloads;
}

bool CuxJPEGAPP2FlashpixParser::Holds(ByteView data) {
  std::size_t at = 0;
  for (CuxJPEGAPP2Chunk& chunk : chunks_) {
    const ByteView held = chunk.Load().subspan(kHeaderSize);
    if (data.size() - at < held.size() ||
        !std::ranges::equal(held, data.subspan(at, held.size()))) {
      return false;
    }
    at += held.size();
  }
  return !chunks_.empty() && at == data.size();
}

std::optional<u64> CuxJPEGAPP2FlashpixParser::StoredPieceSize(u16 entry, u32 offset) {
  for (CuxJPEGAPP2Chunk& chunk : chunks_) {
    const ByteView held = chunk.Load().subspan(kHeaderSize);
    if (held.size() >= kStreamChunkHeaderSize && held.front() == kStreamData &&
        StreamChunkHeader::Read(held).entry == entry &&
        StreamChunkHeader::Read(held).offset == offset) {
      return held.size() - kStreamChunkHeaderSize;
    }
  }
  return std::nullopt;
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
