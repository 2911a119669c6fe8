#include "zrw/heap/record_table.h"

#include <algorithm>

#include "zrw/heap/record_tag.h"

namespace cux::zrw {
namespace {

std::optional<Extent> ValueExtent(const HeapDirectoryEntry& entry, u64 heap_length, u32 depth) {
  if (IsStoredInEntry(entry.tag)) return entry.fields;
  const Extent data = entry.data;
  if (data.End() > heap_length) return std::nullopt;
  if (!IsSubHeap(entry.tag)) return data;
  const bool nests = data.length >= kMinHeapSize && data.length < heap_length;
  return nests && depth < RecordTable::kMaxDepth ? std::optional(data) : std::nullopt;
}

struct Part {
  /// None for the directory and its offset.
  std::optional<u16> tag;
  Extent extent;
};

/// The tags of the parts that share bytes with another.
std::set<u16> Overlapping(std::vector<Part> parts) {
  std::erase_if(parts, [](const Part& part) { return part.extent.length == 0; });
  std::ranges::sort(parts, {}, [](const Part& part) { return part.extent.offset; });
  std::set<u16> tags;
  u64 reach = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& [tag, extent] = parts[i];
    const bool meets_next = i + 1 < parts.size() && parts[i + 1].extent.offset < extent.End();
    if (tag && (extent.offset < reach || meets_next)) tags.insert(*tag);
    reach = std::max(reach, extent.End());
  }
  return tags;
}

/// Sub-heaps that share bytes would let a small file describe a huge tree.
void RefuseOverlappingSubHeaps(RecordTable& table) {
  std::vector<Part> heaps;
  for (const auto& [tag, extent] : table.values) {
    if (extent && IsSubHeap(tag)) heaps.push_back({tag, *extent});
  }
  for (const u16 tag : Overlapping(std::move(heaps))) table.values[tag].reset();
}

}  // namespace

std::set<u16> EntangledTags(const std::vector<HeapDirectoryEntry>& entries, u64 heap_length) {
  if (entries.empty()) return {};
  std::vector<Part> parts = {{{}, DirectoryExtent(entries)},
                             {{}, {heap_length - kDirectoryOffsetSize, kDirectoryOffsetSize}}};
  for (const auto& [tag, data, fields] : entries) {
    if (!IsStoredInEntry(tag) && data.End() <= heap_length) parts.push_back({tag, data});
  }
  return Overlapping(std::move(parts));
}

RecordTable RecordTable::Read(ByteView heap, ByteOrder order, u32 depth) {
  const auto entries = ReadHeapDirectory(heap.size(), order, [&](Extent extent) {
    const ByteView bytes = Slice(heap, extent.offset, extent.length);
    return Bytes(bytes.begin(), bytes.end());
  });
  if (!entries) return {};

  RecordTable table{.complete = true};
  for (const HeapDirectoryEntry& entry : *entries) {
    table.complete = HasKnownStorage(entry.tag);
    if (!table.complete) break;
    table.values.try_emplace(entry.tag, ValueExtent(entry, heap.size(), depth));
  }
  RefuseOverlappingSubHeaps(table);
  table.entangled = EntangledTags(*entries, heap.size());
  return table;
}

}  // namespace cux::zrw
