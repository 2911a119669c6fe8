#include "jpeg/segments/app2/flashpix_parser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {
namespace {

constexpr u32 kVersionOffset = kFlashpixSignature.size();
constexpr u8 kVersion = 0;
/// The chunk's data starts with its type.
constexpr u32 kHeaderSize = kVersionOffset + 1;
constexpr u8 kContentsList = 1;
constexpr u8 kStreamData = 2;

/// The longest chunk that a set makes where nothing shows how long a piece is to be.
constexpr u64 kMaxChunkSize = 65514;
constexpr u64 kStreamChunkHeaderSize = 7;
/// The most of a stream that one segment holds.
constexpr u64 kMaxPieceSize = kMaxPayloadSize - kHeaderSize - kStreamChunkHeaderSize;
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
  /// Nothing where no header of stream data stands.
  static std::optional<StreamChunkHeader> At(ByteView data, u64 at) {
    if (data.size() < at + kStreamChunkHeaderSize || data[at] != kStreamData) return std::nullopt;
    return Read(data.subspan(at));
  }
};

/// Cuts the stream data of a new value, which runs its chunks together, back into chunks.
class StreamCutter {
 public:
  StreamCutter(const ContentsList& contents, std::map<StreamPiece, u64> stored)
      : contents_(contents), stored_(std::move(stored)), done_(contents.streams.size()) {
    for (const std::optional<u32>& size : contents.streams) left_ += size.value_or(0);
  }

  bool IsDone() const { return left_ == 0; }

  /// The length of the chunk at the start of `data`, which is the rest of the value.
  u64 Next(ByteView data) {
    const StreamChunkHeader header = StreamChunkHeader::Read(data);
    Require(header.entry < contents_.streams.size() && contents_.streams[header.entry] &&
                header.offset == done_[header.entry],
            ParseResultBadFormat);
    const u64 piece = PieceSize(data, header);
    done_[header.entry] += piece;
    left_ -= piece;
    return kStreamChunkHeaderSize + piece;
  }

 private:
  u64 RestOf(u16 entry) const { return *contents_.streams[entry] - done_[entry]; }

  /// The value shows where a piece ends only by what follows it: the header of the next chunk, or
  /// the end of the value. The lengths to try first are the one that the file had, the rest of the
  /// stream and a full segment; else the piece ends at the nearest header of the same stream, and
  /// else it is the rest, with all streams done and the bytes behind it left over.
  u64 PieceSize(ByteView data, const StreamChunkHeader& header) const {
    const u64 rest = RestOf(header.entry);
    const u64 longest = std::min({rest, kMaxPieceSize, data.size() - kStreamChunkHeaderSize});
    std::vector<u64> candidates = {rest, kMaxChunkSize - kStreamChunkHeaderSize, kMaxPieceSize};
    if (const auto stored = stored_.find({header.entry, header.offset}); stored != stored_.end()) {
      candidates.insert(candidates.begin(), stored->second);
    }
    for (const u64 piece : candidates) {
      if (piece != 0 && piece <= longest && IsShown(data, header, piece)) return piece;
    }
    // From the shortest, so that the search takes no longer than the piece.
    for (u64 piece = 1; piece <= longest; ++piece) {
      const std::optional<StreamChunkHeader> next =
          StreamChunkHeader::At(data, kStreamChunkHeaderSize + piece);
      if (next && next->entry == header.entry && next->offset == header.offset + piece) {
        return piece;
      }
    }
    if (rest == left_ && rest == longest) return rest;
    // A piece that no segment holds, a value that ends inside its stream, or chunks that do not
    // follow one another.
    const u64 there = data.size() - kStreamChunkHeaderSize;
    Require(rest <= kMaxPieceSize || there < rest, ParseResultTooLarge);
    Require(there >= std::min(rest, kMaxPieceSize), ParseResultBadData);
    Fail(ParseResultBadFormat);
  }

  /// Whether the value ends behind a piece of this length with all streams done, or goes on with
  /// the header of a chunk that continues what is done.
  bool IsShown(ByteView data, const StreamChunkHeader& header, u64 piece) const {
    const u64 end = kStreamChunkHeaderSize + piece;
    if (piece == left_ && data.size() == end) return true;
    const std::optional<StreamChunkHeader> next = StreamChunkHeader::At(data, end);
    if (!next || next->entry >= contents_.streams.size() || !contents_.streams[next->entry]) {
      return false;
    }
    const u64 done = done_[next->entry] + (next->entry == header.entry ? piece : 0);
    return next->offset == done && done < *contents_.streams[next->entry];
  }

  const ContentsList& contents_;
  const std::map<StreamPiece, u64> stored_;
  std::vector<u64> done_;
  u64 left_ = 0;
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
    ByteWriter(payloads.emplace_back(), kBigEndian)
        .Append(AsBytes(kFlashpixSignature))
        .U8(kVersion)
        .Append(chunk);
  };
  const ContentsList contents = ReadContentsList(data);
  Require(contents.size <= kMaxChunkSize, ParseResultTooLarge);
  ByteReader reader(data, kBigEndian);
  add(reader.Take(contents.size));
  // Each chunk names the stream that it carries a piece of, in whatever order; a stream may take
  // several.
  for (StreamCutter cutter(contents, StoredPieces()); !cutter.IsDone();) {
    add(reader.Take(cutter.Next(reader.Rest())));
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

std::map<StreamPiece, u64> CuxJPEGAPP2FlashpixParser::StoredPieces() {
  std::map<StreamPiece, u64> pieces;
  for (CuxJPEGAPP2Chunk& chunk : chunks_) {
    const ByteView held = chunk.Load().subspan(kHeaderSize);
    if (const std::optional<StreamChunkHeader> header = StreamChunkHeader::At(held, 0)) {
      pieces.emplace(StreamPiece{header->entry, header->offset},
                     held.size() - kStreamChunkHeaderSize);
    }
  }
  return pieces;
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
