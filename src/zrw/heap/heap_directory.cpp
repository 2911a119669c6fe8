/*
 * Follows the offset at a heap's end to its directory and turns that into entries, without judging
 * where their data lie.
 */
#include "zrw/heap/heap_directory.h"

namespace cux::zrw {
namespace {

constexpr u32 kFieldsSize = 8;
constexpr u32 kEntrySize = sizeof(u16) + kFieldsSize;

}  // namespace

std::optional<std::vector<HeapDirectoryEntry>> ReadHeapDirectory(u64 heap_length, ByteOrder order,
                                                                 const HeapReader& read) {
  if (heap_length < kMinHeapSize) return std::nullopt;
  const u64 end = heap_length - kDirectoryOffsetSize;
  const u64 directory = LoadInt<u32>(read({end, kDirectoryOffsetSize}), 0, order);
  if (!Fits(directory, sizeof(u16), end)) return std::nullopt;
  const u64 count = LoadInt<u16>(read({directory, sizeof(u16)}), 0, order);
  const Extent table{directory + sizeof(u16), count * kEntrySize};
  // In a heap of 100 bytes the table must end by 96. Two entries behind a count at 70 take up 72
  // to 92, which fits.
  if (table.End() > end) return std::nullopt;

  const Bytes bytes = read(table);
  ByteReader reader(bytes, order);
  std::vector<HeapDirectoryEntry> entries(count);
  for (HeapDirectoryEntry& entry : entries) {
    entry.tag = reader.U16();
    entry.fields = {table.offset + reader.Position(), kFieldsSize};
    entry.data.length = reader.U32();
    entry.data.offset = reader.U32();
  }
  return entries;
}

Extent DirectoryExtent(const std::vector<HeapDirectoryEntry>& entries) {
  // The first entry's fields end 12 bytes into the directory, behind the count and the tag. The
  // list must not be empty.
  const u64 start = entries.front().fields.End() - kEntrySize - sizeof(u16);
  return {start, entries.back().fields.End() - start};
}

}  // namespace cux::zrw
