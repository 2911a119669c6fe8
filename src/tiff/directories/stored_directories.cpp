#include "tiff/directories/stored_directories.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <type_traits>

#include "runtime/streams/stream_support.h"

namespace cux::tiff {
namespace {

/// So many records are read with the count, which is all of most directories.
constexpr u64 kUsualRecords = 42;
/// So many directories a save reads without a parser in most files.
constexpr std::size_t kUsualDirectories = 4;

/// Decodes the directory of `count` records at `offset` of `source` from `bytes`, which hold its
/// count and every record, and its link where they reach that far.
void DecodeStoredRecords(const TiffSource& source, u64 offset, u16 count, ByteView bytes,
                         StoredRecords& stored) {
  const ByteView held = bytes.subspan(kCountSize);
  stored.records.resize(count);
  DecodeRecords(held, offset + kCountSize, count, source.order,
                [&](u32 i) -> IFDEntryRecord& { return stored.records[i]; });
  stored.ascending = std::ranges::adjacent_find(stored.records, std::greater_equal(),
                                                &IFDEntryRecord::tag) == stored.records.end();
  const u64 link_at = u64{count} * kRecordSize;
  stored.link.reset();
  if (held.size() >= link_at + kLinkSize) stored.link = LoadInt<u32>(held, link_at, source.order);
}

}  // namespace

bool ReadStoredRecords(const TiffSource& source, u64 offset, StoredRecords& stored) {
  if (!Fits(offset, kCountSize, source.size)) return false;
  const u64 start = source.base + offset;
  const u64 available = source.size - offset;
  // With the positions of the records within what an offset can say.
  const auto holds_records = [&](u16 count) {
    const u64 records_end = offset + DirectorySize(count) - kLinkSize;
    return records_end <= source.size && records_end <= std::numeric_limits<u32>::max();
  };
  // Where the stream keeps the bytes, as it keeps the head of a file, they are decoded there.
  FileBacked* const file = AsFileBacked(*source.stream);
  const ByteView kept = file ? file->Held(start) : ByteView();
  if (kept.size() >= kCountSize) {
    const auto count = LoadInt<u16>(kept, 0, source.order);
    if (!holds_records(count)) return false;
    const u64 size = std::min(DirectorySize(count), available);
    if (kept.size() >= size) {
      DecodeStoredRecords(source, offset, count, kept.first(size), stored);
      return true;
    }
  }

  // Most directories are read at one go.
  std::array<u8, DirectorySize(kUsualRecords)> head;
  ByteSpan bytes = ReadSomeAt(*source.stream, start,
                              ByteSpan(head).first(std::min<u64>(head.size(), available)));
  Require(bytes.size() >= kCountSize, ParseResultBadData);
  const auto count = LoadInt<u16>(bytes, 0, source.order);
  if (!holds_records(count)) return false;
  const u64 size = std::min(DirectorySize(count), available);
  Bytes whole;
  if (size > bytes.size()) bytes = whole = ReadRange(*source.stream, start, size);
  // The data holds every record, as holds_records tells.
  DecodeStoredRecords(source, offset, count, bytes.first(size), stored);
  return true;
}

const StoredRecords* StoredDirectories::Read(const TiffSource& source, u64 offset) {
  // Records that a walk holds stay where they are when the entries move.
  static_assert(std::is_nothrow_move_constructible_v<Entry>);
  const auto same = [&](const Entry& read) {
    return read.offset == offset && read.size == source.size && read.order == source.order;
  };
  auto found = std::ranges::find_if(read_, same);
  if (found == read_.end()) {
    StoredRecords stored;
    const bool held = ReadStoredRecords(source, offset, stored);
    // A save reads the Exif, GPS and interoperability directories and the note.
    if (read_.empty()) read_.reserve(kUsualDirectories);
    found = read_.insert(read_.end(), {offset, source.size, source.order,
                                       held ? std::optional(std::move(stored)) : std::nullopt});
  }
  return found->stored ? &*found->stored : nullptr;
}

const IFDEntryRecord* FirstOfTag(std::span<const IFDEntryRecord> records, u16 tag, bool ascending) {
  const auto found = ascending ? std::ranges::lower_bound(records, tag, {}, &IFDEntryRecord::tag)
                               : std::ranges::find(records, tag, &IFDEntryRecord::tag);
  if (ascending && found != records.end() && found->tag != tag) return nullptr;
  return found == records.end() ? nullptr : &*found;
}

}  // namespace cux::tiff
