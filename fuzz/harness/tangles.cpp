/*
 * Decides whether parts of a TIFF structure overlap, by counting how often each byte is claimed.
 * HasTangledTiff tries each place where a TIFF signature occurs and lets Ownership follow the
 * directories from there, claiming records, values, image pieces and links; a byte claimed twice
 * settles the answer and ends the search. HasTangledTrailer works on a finished survey instead of
 * on bytes.
 */
#include "harness/tangles.h"

#include <algorithm>
#include <map>
#include <span>

#include "runtime/types.h"
#include "support/tiff_builder.h"

namespace cux::fuzz {
namespace {

using namespace std::string_view_literals;
using namespace test;

constexpr u64 kHeaderSize = 8;
constexpr u64 kRecordSize = 12;
constexpr u64 kFieldSize = 4;
// Indexed by field type; entry 0 also serves the types beyond the table, which thus count one byte
// per value.
constexpr u8 kTypeSizes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
constexpr std::pair<u16, u16> kImageTags[] = {{273, 279}, {324, 325}, {513, 514}};

/// Marks the bytes that each part of one structure takes.
class Ownership {
 public:
  Ownership(std::string_view tiff, Endian order) : tiff_(tiff), order_(order), taken_(tiff.size()) {
    Take(0, kHeaderSize);
    TakeChain(Read(kHeaderSize - kFieldSize, kFieldSize));
  }

  bool IsTangled() const { return tangled_; }

 private:
  struct Value {
    u64 offset = 0;
    u64 unit = 0;
    u64 count = 0;
  };

  u64 Read(u64 offset, u64 size) const {
    // Zero for what lies beyond the data, which ends a chain just as a real zero link does.
    return offset + size <= tiff_.size() ? NumberAt(tiff_, offset, size, order_) : 0;
  }

  void Take(u64 offset, u64 size) {
    // What ends beyond the data can be neither read nor written.
    if (offset + size > tiff_.size()) return;
    for (u64 i = offset; i < offset + size && !tangled_; ++i) tangled_ = taken_[i]++ != 0;
  }

  void TakeChain(u64 offset) {
    // A chain that leads back to an earlier directory ends too, because claiming its bytes again
    // sets tangled_.
    while (offset != 0 && offset < tiff_.size() && !tangled_) {
      const u64 link = TakeDirectory(offset);
      if (link > tiff_.size()) return;
      Take(link, kFieldSize);
      offset = Read(link, kFieldSize);
    }
  }

  /// Returns where the link lies.
  u64 TakeDirectory(u64 offset) {
    // Two bytes of count, then 12 per record: a directory at 8 with 3 records has its link at 8 +
    // 2 + 36 = 46.
    const u64 link = offset + 2 + Read(offset, 2) * kRecordSize;
    if (link > tiff_.size()) return link;
    Take(offset, link - offset);
    std::map<u64, Value> values;
    for (u64 record = offset + 2; record < link && !tangled_; record += kRecordSize) {
      // Every record's value is claimed, but emplace keeps only the first of a repeated tag for
      // the image pieces.
      values.emplace(Read(record, 2), TakeValue(record));
    }
    // A missing tag yields an empty Value with count 0, so no pieces are claimed for it.
    for (const auto& [offsets, sizes] : kImageTags) TakePieces(values[offsets], values[sizes]);
    return link;
  }

  Value TakeValue(u64 record) {
    const u64 tag = Read(record, 2);
    const u64 type = Read(record + 2, 2);
    const u64 field = record + kRecordSize - kFieldSize;
    Value value = {Read(field, kFieldSize), kTypeSizes[type < std::size(kTypeSizes) ? type : 0],
                   Read(record + 4, 4)};
    if (tag == kExifTag || tag == kGpsTag || tag == kInteropTag) {
      tangled_ |= value.offset == 0;
      TakeChain(value.offset);
    } else if (value.unit * value.count <= kFieldSize) {
      // A value of up to four bytes lies in the record itself, which is claimed already. Only the
      // offset is set, so that TakePieces reads from the right place.
      value.offset = field;
    } else if (tag == kMakerNoteTag) {
      TakeNote(value.offset, value.unit * value.count);
    } else {
      Take(value.offset, value.unit * value.count);
    }
    return value;
  }

  /// The whole note, which must not meet what was taken before, and in which its directory's parts
  /// must not meet each other.
  void TakeNote(u64 offset, u64 size) {
    if (offset + size > tiff_.size()) return;
    const auto note = std::span(taken_).subspan(offset, size);
    // The order matters: the note's bytes must all be unclaimed, its directory then claims its own
    // parts among them, and at last the whole range is marked so that nothing later may enter it.
    tangled_ |= std::ranges::count(note, 0) != std::ssize(note);
    tangled_ |= TakeDirectory(offset) > offset + size;
    std::ranges::fill(note, 1);
  }

  void TakePieces(const Value& offsets, const Value& sizes) {
    // Bounded by the file's size, as a damaged count could otherwise keep the loop running for
    // billions of rounds.
    const u64 count = std::min({offsets.count, sizes.count, u64{tiff_.size()}});
    for (u64 i = 0; i < count; ++i) {
      Take(Read(offsets.offset + i * offsets.unit, std::min(offsets.unit, kFieldSize)),
           Read(sizes.offset + i * sizes.unit, std::min(sizes.unit, kFieldSize)));
    }
  }

  std::string_view tiff_;
  Endian order_;
  std::vector<u8> taken_;
  bool tangled_ = false;
};

/// The footer of a maker note looks like a header, and points at the note before it.
bool IsTangledAt(std::string_view file, std::size_t start, Endian order) {
  const std::string_view tiff = file.substr(start);
  if (tiff.size() < kHeaderSize) return false;
  const u64 first = NumberAt(tiff, kHeaderSize - kFieldSize, kFieldSize, order);
  // For a signature at 500, a first offset of 300 is taken for a footer's and skipped, while 8 or
  // 600 is examined as a header's.
  const bool may_be_footer = start != 0 && first > kHeaderSize && first < start;
  return !may_be_footer && Ownership(tiff, order).IsTangled();
}

}  // namespace

bool HasTangledTrailer(const Survey& survey) {
  const auto lists = [&](std::u16string_view path) {
    return std::ranges::find(survey, path, &Reading::path) != survey.end();
  };
  return lists(u"/[0]soi") && lists(u"/optionaldata") && !lists(u"/[0]sos");
}

bool HasTangledTiff(std::string_view file) {
  for (const auto& [mark, order] :
       {std::pair("II*\0"sv, Endian::Little), {"MM\0*"sv, Endian::Big}}) {
    for (std::size_t at = file.find(mark); at != file.npos; at = file.find(mark, at + 1)) {
      if (IsTangledAt(file, at, order)) return true;
    }
  }
  return false;
}

}  // namespace cux::fuzz
