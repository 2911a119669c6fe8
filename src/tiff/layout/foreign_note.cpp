#include "tiff/layout/foreign_note.h"

#include <algorithm>
#include <optional>

#include "runtime/io/stream_io.h"
#include "tiff/layout/byte_claims.h"
#include "tiff/tiff_header.h"

namespace cux::tiff {
namespace {

/// The longest head that a maker puts in front of the directory of its note.
constexpr u64 kMaxHeadSize = 24;
/// Far more records than any note has, and far more directories below it.
constexpr u16 kMaxRecords = 1024;
constexpr std::size_t kMaxDirectories = 64;
constexpr u32 kMaxDepth = 4;

/// A directory of the note: where it lies, and from where its offsets count. Both from the
/// TIFF header.
struct NoteDirectory {
  u64 offset;
  u64 origin;
  ByteOrder order;
};

class NoteWalk {
 public:
  NoteWalk(const TiffSource& source, ByteClaims& claims) : source_(source), claims_(claims) {
    const u64 stream_size = SizeOf(*source.stream);
    size_ = std::min(source.size, stream_size - std::min(stream_size, source.base));
  }

  /// How the note reads as a directory, if it does.
  std::optional<NoteDirectory> Find(Extent note) {
    const u64 head_end = std::min(note.length, kMaxHeadSize);
    // A TIFF header of the note's own tells the order, where the directory lies and the origin.
    for (u64 at = 0; at + TiffHeader::kSize <= head_end; at += 2) {
      const std::optional<Bytes> bytes = Read({note.offset + at, TiffHeader::kSize});
      if (!bytes) break;
      const std::optional<TiffHeader> header = TiffHeader::Decode(*bytes);
      if (!header) continue;
      const NoteDirectory inner = {note.offset + at + header->ifd0_offset, note.offset + at,
                                   header->order};
      if (Records(inner, note.End())) return inner;
    }
    // Else the directory with the most records: a few bytes of a head may read as a short one.
    std::optional<NoteDirectory> best;
    std::vector<IFDEntryRecord> best_records;
    for (u64 at = 0; at + kCountSize <= head_end; at += 2) {
      for (const ByteOrder order : {source_.order, Other(source_.order)}) {
        const NoteDirectory directory = {note.offset + at, 0, order};
        std::optional<std::vector<IFDEntryRecord>> records = Records(directory, note.End());
        if (records && records->size() > best_records.size()) {
          best = directory;
          best_records = std::move(*records);
        }
      }
    }
    // The offsets count from where more of the values then lie inside the note.
    if (best && Score(best_records, note.offset, note) > Score(best_records, 0, note)) {
      best->origin = note.offset;
    }
    return best;
  }

  void Claim(const NoteDirectory& directory, u32 depth) {
    if (depth > kMaxDepth || ++directories_ > kMaxDirectories) return;
    const std::optional<std::vector<IFDEntryRecord>> records = Records(directory, size_);
    if (!records) return;
    claims_.Add({directory.offset, DirectorySize(records->size())}, false);
    for (const IFDEntryRecord& record : *records) {
      const std::optional<Extent> value = ValueOf(record, directory.origin);
      // What starts beyond the data tells more of a wrong origin than of a value.
      if (value && value->offset < size_) claims_.Add(*value, false);
      if (record.type == TiffFieldType::Ifd) {
        for (const u32 offset : Offsets(record, directory.origin)) {
          Claim({directory.origin + offset, directory.origin, directory.order}, depth + 1);
        }
      }
    }
  }

 private:
  static ByteOrder Other(ByteOrder order) {
    return order == kLittleEndian ? kBigEndian : kLittleEndian;
  }

  /// The records of a directory that ends before `end`, and whose every record has a type and a
  /// value that the data could hold.
  std::optional<std::vector<IFDEntryRecord>> Records(const NoteDirectory& directory, u64 end) {
    const std::optional<Bytes> head = Read({directory.offset, kCountSize});
    if (!head) return std::nullopt;
    const u16 count = LoadInt<u16>(*head, 0, directory.order);
    const u64 size = DirectorySize(count) - kLinkSize;
    if (count == 0 || count > kMaxRecords || directory.offset + size > end) return std::nullopt;
    const std::optional<Bytes> body = Read({directory.offset + kCountSize, size - kCountSize});
    if (!body) return std::nullopt;
    std::vector<IFDEntryRecord> records(count);
    for (u32 i = 0; i < count; ++i) {
      const u64 position = directory.offset + kCountSize + u64{i} * kRecordSize;
      DecodeRecord(Slice(ByteView(*body), u64{i} * kRecordSize, kRecordSize),
                   static_cast<u32>(position), directory.order, records[i]);
      const auto type = static_cast<u16>(records[i].type);
      if (type < static_cast<u16>(TiffFieldType::Byte) ||
          type > static_cast<u16>(TiffFieldType::Ifd) || records[i].ValueSize() > size_) {
        return std::nullopt;
      }
    }
    return records;
  }

  /// Two for each value that lies inside the note, one for each behind it in the data: a note's
  /// values follow its directory.
  u64 Score(std::span<const IFDEntryRecord> records, u64 origin, Extent note) const {
    u64 score = 0;
    for (const IFDEntryRecord& record : records) {
      const std::optional<Extent> value = ValueOf(record, origin);
      if (!value || value->offset < note.offset || value->End() > size_) continue;
      score += value->End() <= note.End() ? 2 : 1;
    }
    return score;
  }

  static std::optional<Extent> ValueOf(const IFDEntryRecord& record, u64 origin) {
    const bool is_ifd = record.type == TiffFieldType::Ifd;
    const u64 size = FieldByteSize(is_ifd ? TiffFieldType::Long : record.type, record.count);
    if (size <= kFieldSize) return std::nullopt;
    return Extent{origin + record.FieldAsOffset(), size};
  }

  /// The offsets of a value of type IFD, as far as they can be read.
  std::vector<u32> Offsets(const IFDEntryRecord& record, u64 origin) {
    const u32 count = std::min<u32>(record.count, kMaxDirectories);
    const std::optional<Extent> value = ValueOf(record, origin);
    std::optional<Bytes> stored;
    if (value && !(stored = Read({value->offset, u64{count} * sizeof(u32)}))) return {};
    ByteReader reader(stored ? ByteView(*stored) : ByteView(record.field), record.order);
    std::vector<u32> offsets(count);
    for (u32& offset : offsets) offset = reader.U32();
    return offsets;
  }

  /// Nothing for bytes that the data does not hold.
  std::optional<Bytes> Read(Extent extent) const {
    if (!Fits(extent.offset, extent.length, size_)) return std::nullopt;
    return ReadRange(*source_.stream, source_.base + extent.offset, extent.length);
  }

  const TiffSource& source_;
  ByteClaims& claims_;
  u64 size_ = 0;
  std::size_t directories_ = 0;
};

}  // namespace

void ClaimForeignNote(const TiffSource& source, Extent note, ByteClaims& claims) {
  NoteWalk walk(source, claims);
  if (const std::optional<NoteDirectory> directory = walk.Find(note)) {
    walk.Claim(*directory, 0);
  } else {
    claims.ClaimUnknownReach();
  }
}

}  // namespace cux::tiff
