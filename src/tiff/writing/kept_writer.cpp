#include "tiff/writing/kept_writer.h"

#include "tiff/directories/meta_block_parser.h"

namespace cux::tiff {

std::optional<u32> KeptWriter::Write(CuxMetaBlockParser& directory) {
  if (directory.Removed()) return std::nullopt;
  return Place(directory);
}

u32 KeptWriter::Place(CuxMetaBlockParser& directory) {
  const ByteOrder order = directory.Order();
  const EntryList entries = directory.KeptEntries(plan_);
  const u32 offset = plan_.room.Take(DirectorySize(entries.size()));
  if (const std::optional<TiffTarget> target = plan_.WriterAt(offset, order)) {
    directory.WriteDirectory(*target, entries);
  }
  for (CuxIFDEntryNode* entry : entries) entry->PlaceKept(plan_, order);
  directory.PlaceOwnData(plan_);
  return offset;
}

void KeptWriter::Link(const CuxMetaBlockParser& directory, u32 next_offset) {
  const bool carried =
      !directory.IsChained() && plan_.Keeps(directory.Source()) && !directory.LinkDangles();
  if (plan_.stream) {
    directory.PatchLink(*plan_.stream, carried ? directory.NextOffset() : next_offset);
  }
}

}  // namespace cux::tiff
