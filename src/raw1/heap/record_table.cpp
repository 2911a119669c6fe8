#include "raw1/heap/record_table.h"

#include <algorithm>

#include "raw1/heap/heap_directory.h"
#include "raw1/heap/record_tag.h"

namespace cux::raw1 {
namespace {

std::optional<Extent> ValueExtent(const HeapDirectoryEntry& entry, u64 heap_length, u32 depth) {
  if (IsStoredInEntry(entry.tag)) return entry.fields;
  const Extent data = entry.data;
  if (data.End() > heap_length) return std::nullopt;
  if (!IsSubHeap(entry.tag)) return data;
  const bool nests = data.length >= kMinHeapSize && data.length < heap_length;
  return nests && depth < RecordTable::kMaxDepth ? std::optional(data) : std::nullopt;
}

/// Sub-heaps that share bytes would let a small file describe a huge tree.
void RefuseOverlappingSubHeaps(RecordTable& table) {
  struct SubHeap {
    u16 tag;
    Extent extent;
  };
  std::vector<SubHeap> heaps;
  for (const auto& [tag, extent] : table.values) {
    if (extent && IsSubHeap(tag)) heaps.push_back({tag, *extent});
  }
  std::ranges::sort(heaps, {}, [](const SubHeap& heap) { return heap.extent.offset; });

  u64 reach = 0;
  for (std::size_t i = 0; i < heaps.size(); ++i) {
    const Extent extent = heaps[i].extent;
    const bool meets_next = i + 1 < heaps.size() && heaps[i + 1].extent.offset < extent.End();
    if (extent.offset < reach || meets_next) table.values[heaps[i].tag].reset();
    reach = std::max(reach, extent.End());
  }
}

}  // namespace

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
  return table;
}

}  // namespace cux::raw1
