#include "tiff/layout/unopened_data.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "tiff/image/image_data.h"
#include "tiff/layout/byte_claims.h"

namespace cux::tiff {
namespace {

/// The parts of a sound file do not overlap, so the walk reads each byte about once.
constexpr u64 kReadsPerDataByte = 2;
constexpr u64 kSpareReads = u64{64} << 10;
/// Far more than the reduced images of any camera file.
constexpr std::size_t kMaxDirectories = 256;

/// Old-style JPEG tables: a quantization table has 64 elements of one byte, and a Huffman table
/// counts its codes of each length from 1 to 16 bits before it lists them, a byte each.
constexpr u64 kQuantizationTableSize = 64;
constexpr u64 kHuffmanCountsSize = 16;

/// Saturates for data that reaches as far as any stream may.
u64 ReadBudget(u64 data_size) {
  const u64 largest = (std::numeric_limits<u64>::max() - kSpareReads) / kReadsPerDataByte;
  return kReadsPerDataByte * std::min(data_size, largest) + kSpareReads;
}

/// Where a value lies apart from its record; nothing for one inside it. A value of type IFD, which
/// an entry carries through unread, holds 32-bit offsets.
std::optional<Extent> OutOfLine(const IFDEntryRecord& record) {
  const bool is_ifd = record.type == TiffFieldType::Ifd;
  const u64 size = FieldByteSize(is_ifd ? TiffFieldType::Long : record.type, record.count);
  if (size <= kFieldSize) return std::nullopt;
  return Extent{record.FieldAsOffset(), size};
}

bool IsJpegTable(u16 tag) {
  return tag == Tag::JpegQuantizationTables || tag == Tag::JpegDcTables || tag == Tag::JpegAcTables;
}

}  // namespace

bool PointsAtUnopenedData(const IFDEntryRecord& record) {
  return record.type == TiffFieldType::Ifd ||
         std::ranges::find(kUnopenedDataTags, record.tag) != std::end(kUnopenedDataTags);
}

/// What one call follows: the directories found but not yet read, and what it claims.
class UnopenedData::Walk {
 public:
  Walk(UnopenedData& state, const TiffSource& source, ByteClaims& claims)
      : state_(state), source_(source), claims_(claims) {}

  void Run(const IFDEntryRecord& record) {
    // The directory that holds the record claims its values, but cannot size those of type IFD.
    const std::optional<Extent> offsets = OutOfLine(record);
    if (offsets && record.type == TiffFieldType::Ifd) claims_.Add(*offsets, false);
    Reach(record, 1);
    while (!pending_.empty() && !state_.exhausted_) {
      const Pending next = pending_.back();
      pending_.pop_back();
      ClaimDirectory(next.offset, next.depth);
    }
  }

 private:
  struct Pending {
    u32 offset;
    u32 depth;
  };

  void Reach(const IFDEntryRecord& record, u32 depth) {
    if (IsJpegTable(record.tag) && record.type != TiffFieldType::Ifd) {
      ClaimTables(record);
    } else {
      for (const u32 offset : Numbers(record)) Queue(offset, depth);
    }
  }

  void Queue(u32 offset, u32 depth) {
    if (offset == 0 || state_.exhausted_) return;
    // Like the link of an opened directory, one beyond the data must not come to point into a
    // trailer that grows.
    if (!Fits(offset, kCountSize, source_.size)) {
      return claims_.Shield({offset, DirectorySize(0)});
    }
    if (std::ranges::find(state_.seen_, offset) != state_.seen_.end()) return;
    if (depth > kMaxTiffNesting || state_.seen_.size() == kMaxDirectories) return Exhaust();
    state_.seen_.push_back(offset);
    pending_.push_back({offset, depth});
  }

  void ClaimDirectory(u32 offset, u32 depth) {
    const std::optional<Bytes> head = Read({offset, kCountSize});
    if (!head) return;
    const u16 count = LoadInt<u16>(*head, 0, source_.order);
    // A directory that the data cuts short is read as far as it goes, and leads on beyond it.
    const u64 size = std::min(DirectorySize(count), source_.size - offset);
    const std::optional<Bytes> body = Read({offset + kCountSize, size - kCountSize});
    if (!body) return;
    claims_.Add({offset, DirectorySize(count)}, false);

    ByteReader reader(*body, source_.order);
    std::vector<IFDEntryRecord> records(std::min<u64>(count, body->size() / kRecordSize));
    for (IFDEntryRecord& record : records) {
      // Only out-of-line values are claimed on their own, so a position beyond 32 bits is no harm.
      const auto position = static_cast<u32>(offset + kCountSize + reader.Position());
      DecodeRecord(reader.Take(kRecordSize), position, source_.order, record);
      if (const std::optional<Extent> value = OutOfLine(record)) claims_.Add(*value, false);
      if (PointsAtUnopenedData(record)) Reach(record, depth + 1);
    }
    ClaimImageData(records);
    if (reader.Left() >= kLinkSize) Queue(reader.U32(), depth);
  }

  void ClaimImageData(std::span<const IFDEntryRecord> records) {
    const auto numbers_of = [&](u16 tag) {
      const auto record = std::ranges::find(records, tag, &IFDEntryRecord::tag);
      return record == records.end() ? std::vector<u32>() : Numbers(*record);
    };
    for (const ImagePair& pair : kImagePairs) {
      claims_.AddPieces(numbers_of(pair.offsets), numbers_of(pair.byte_counts), false);
    }
  }

  void ClaimTables(const IFDEntryRecord& record) {
    for (const u32 offset : Numbers(record)) {
      if (offset == 0) continue;
      if (record.tag == Tag::JpegQuantizationTables) {
        claims_.Add({offset, kQuantizationTableSize}, false);
      } else if (const std::optional<Bytes> counts = Read({offset, kHuffmanCountsSize})) {
        claims_.Add({offset, std::reduce(counts->begin(), counts->end(), kHuffmanCountsSize)},
                    false);
      }
    }
  }

  /// The elements of a SHORT, LONG or IFD value; none for another type or a value out of reach.
  std::vector<u32> Numbers(const IFDEntryRecord& record) {
    const bool is_short = record.type == TiffFieldType::Short;
    if (!is_short && record.type != TiffFieldType::Long && record.type != TiffFieldType::Ifd) {
      return {};
    }
    const std::optional<Extent> extent = OutOfLine(record);
    std::optional<Bytes> stored;
    if (extent && !(stored = Read(*extent))) return {};
    ByteReader reader(stored ? ByteView(*stored) : ByteView(record.field), record.order);
    std::vector<u32> numbers(record.count);
    for (u32& number : numbers) number = is_short ? reader.U16() : reader.U32();
    return numbers;
  }

  /// Nothing for bytes that the data does not hold.
  std::optional<Bytes> Read(Extent extent) {
    if (state_.exhausted_ || !Fits(extent.offset, extent.length, source_.size)) return std::nullopt;
    if (extent.length > state_.reads_left_) {
      Exhaust();
      return std::nullopt;
    }
    state_.reads_left_ -= extent.length;
    return ReadRange(*source_.stream, source_.base + extent.offset, extent.length);
  }

  /// What is beyond the bounds may lie anywhere.
  void Exhaust() {
    state_.exhausted_ = true;
    pending_.clear();
    claims_.ClaimEverything();
  }

  UnopenedData& state_;
  const TiffSource& source_;
  ByteClaims& claims_;
  std::vector<Pending> pending_;
};

UnopenedData::UnopenedData(u64 data_size) : reads_left_(ReadBudget(data_size)) {}

void UnopenedData::Claim(const TiffSource& source, const IFDEntryRecord& record,
                         ByteClaims& claims) {
  if (!exhausted_) Walk(*this, source, claims).Run(record);
}

}  // namespace cux::tiff
