#include "zr3/samples/sample_table.h"

#include <algorithm>

#include "zr3/fields/struct_parser.h"

namespace cux::zr3 {
namespace {

/// The first box of a type, which must be there. The type decides the class of its payload.
template <class Payload = CuxZRXAtomParser>
Payload& BoxIn(CuxZRXAtomParser& list, u32 key) {
  Node* payload = list.FindBox(key);
  Require(payload != nullptr, ParseResultNotFound);
  return static_cast<Payload&>(*payload);
}

Bytes FieldsFrom(CuxZRXAtomParser& list, u32 box_key, u32 field_key) {
  return BoxIn<CuxZRXStructParser>(list, box_key).ReadFrom(field_key);
}

/// The 32-bit chunk offsets that a track may have in the place of 'co64'. No path names its fields.
constexpr u32 kChunkOffsets32 = FourCC("stco");
constexpr u64 kFullBoxPrefix = 4;

/// The count and the offsets of the track's chunks, and the width of each offset.
std::pair<Bytes, u32> ChunkOffsetsIn(CuxZRXAtomParser& tables) {
  if (tables.FindBox(Zr3Key::Co64)) {
    return {FieldsFrom(tables, Zr3Key::Co64, Zr3Key::EntryCount), sizeof(u64)};
  }
  const Node& narrow = BoxIn<Node>(tables, kChunkOffsets32);
  Require(narrow.Stored().length >= kFullBoxPrefix, ParseResultBadFormat);
  const Range& stored = narrow.Stored();
  return {stored.Part(kFullBoxPrefix, stored.length - kFullBoxPrefix).Read(), sizeof(u32)};
}

bool HasMetadataHandler(CuxZRXAtomParser& media) {
  u32 handler = 0;
  const Result result = ParserBoundary([&] {
    handler = LoadInt<u32>(FieldsFrom(media, Key::Hdlr, Zr3Key::HandlerType), 0, kBigEndian);
  });
  // A missing or malformed handler names no type; a failed read must not pass for that.
  if (result != ParseResultNotFound && result != ParseResultBadFormat) Check(result);
  return handler == Key::Meta;
}

/// The entries of 'stsc', each of which holds from its first chunk up to that of the next.
class ChunkRuns {
 public:
  explicit ChunkRuns(ByteView table) : entries_(table, kBigEndian), left_(entries_.U32()) {
    Require(left_ == 0 || NextStart() == 0, ParseResultBadFormat);
  }

  /// To be asked of each chunk in turn.
  u32 SamplesIn(u32 chunk) {
    if (left_ == 0 || NextStart() > chunk) return samples_per_chunk_;
    Require(NextStart() == chunk, ParseResultBadFormat);
    entries_.Skip(sizeof(u32));
    samples_per_chunk_ = entries_.U32();
    entries_.Skip(sizeof(u32));  // The sample description.
    --left_;
    return samples_per_chunk_;
  }

 private:
  /// The file counts chunks from 1. Its chunk 0 wraps around, and so is never reached.
  u32 NextStart() const { return LoadInt<u32>(entries_.Rest(), 0, kBigEndian) - 1; }

  ByteReader entries_;
  u32 left_;
  u32 samples_per_chunk_ = 0;
};

}  // namespace

ZRXSampleTable::ZRXSampleTable(CuxZRXAtomParser& track) : stream_(track.Stored().stream) {
  CuxZRXAtomParser& media = BoxIn(track, Zr3Key::Mdia);
  CuxZRXAtomParser& tables = BoxIn(BoxIn(media, Zr3Key::Minf), Zr3Key::Stbl);
  const Bytes runs = FieldsFrom(tables, Zr3Key::Stsc, Zr3Key::EntryCount);
  const Bytes sizes = FieldsFrom(tables, Zr3Key::Stsz, Zr3Key::SampleSize);
  const auto [offsets, offset_width] = ChunkOffsetsIn(tables);
  ReadSizes(sizes);
  ReadChunks(runs, offsets, offset_width);
  is_timed_metadata_ = HasMetadataHandler(media);
}

Range ZRXSampleTable::At(u32 sample) const {
  if (sample >= count_in_chunks_) return {stream_, 0, 0};
  const Chunk& chunk = *(std::ranges::upper_bound(chunks_, sample, {}, &Chunk::first_sample) - 1);
  return {stream_, chunk.offset + (SizeBefore(sample) - SizeBefore(chunk.first_sample)),
          SizeBefore(sample + 1) - SizeBefore(sample)};
}

void ZRXSampleTable::ReadSizes(ByteView sizes) {
  ByteReader reader(sizes, kBigEndian);
  common_size_ = reader.U32();
  count_ = reader.U32();
  if (common_size_ != 0) return Require(count_ <= SizeOf(*stream_), ParseResultBadFormat);

  size_before_.resize(u64{count_} + 1);
  for (u64 i = 0; i < count_; ++i) size_before_[i + 1] = size_before_[i] + reader.U32();
}

void ZRXSampleTable::ReadChunks(ByteView runs, ByteView offsets, u32 offset_width) {
  ChunkRuns chunk_runs(runs);
  ByteReader reader(offsets, kBigEndian);
  const u32 chunk_count = reader.U32();
  Require(u64{chunk_count} * offset_width <= reader.Left(), ParseResultBadFormat);
  chunks_.reserve(chunk_count);
  for (u32 chunk = 0; chunk < chunk_count; ++chunk) {
    const u64 offset = offset_width == sizeof(u64) ? reader.U64() : reader.U32();
    chunks_.push_back({offset, count_in_chunks_});
    const u32 samples = chunk_runs.SamplesIn(chunk);
    Require(Fits(count_in_chunks_, samples, count_), ParseResultBadFormat);
    count_in_chunks_ += samples;
  }
}

u64 ZRXSampleTable::SizeBefore(u32 sample) const {
  return common_size_ != 0 ? u64{common_size_} * sample : size_before_[sample];
}

}  // namespace cux::zr3
