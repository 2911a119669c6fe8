#include "tiff/directories/meta_block_parser.h"

// The write side of a save that keeps the layout of the TIFF data. A directory that changes is
// written anew, never over the bytes that it had, so that the file reads in full as it was until
// the pointer to the new directory is written.

namespace cux::tiff {

bool CuxMetaBlockParser::DanglesBelow() {
  EnsureDirectory();
  return LinkDangles() ||
         AnyDirectoryBelow([](CuxMetaBlockParser& below) { return below.DanglesBelow(); });
}

bool CuxMetaBlockParser::RebuildLosesData() {
  const auto loses = [](CuxMetaBlockParser& directory) {
    return directory.HasUnmovableData() || directory.HoldsForeignNote() ||
           directory.AnyDirectoryBelow(
               [](CuxMetaBlockParser& below) { return below.RebuildLosesData(); });
  };
  for (auto* directory = this; directory; directory = directory->Next()) {
    if (!directory->Removed() && loses(*directory)) return true;
  }
  return false;
}

bool CuxMetaBlockParser::MovesIn(const KeptPlan& plan) {
  return moving_ || !plan.Keeps(Source()) || Offset() == 0 || OwnFlags().Any() || DanglesBelow();
}

u32 CuxMetaBlockParser::PlaceKept(KeptPlan& plan) {
  const EntryList entries = KeptEntries(plan);
  const u32 offset = plan.room.Take(DirectorySize(entries.size()));
  if (const std::optional<TiffTarget> target = plan.WriterAt(offset, byte_order_)) {
    WriteDirectory(*target, entries);
  }
  for (CuxIFDEntryNode* entry : entries) entry->PlaceKept(plan, byte_order_);
  PlaceOwnData(plan);
  return offset;
}

u32 CuxMetaBlockParser::PlaceChainKept(KeptPlan& plan) {
  u32 first = 0;
  CuxMetaBlockParser* last = nullptr;
  for (auto* directory = this; directory; directory = directory->Next()) {
    if (directory->Removed()) continue;
    const u32 offset = directory->PlaceKept(plan);
    if (last) {
      last->PlaceLink(plan, offset);
    } else {
      first = offset;
    }
    last = directory;
  }
  if (last) last->PlaceLink(plan, 0);
  return first;
}

bool CuxMetaBlockParser::LinkDangles() const {
  return next_offset_ != 0 && (IsChained() ? !next_ : next_offset_ >= data_size_);
}

void CuxMetaBlockParser::PlaceLink(const KeptPlan& plan, u32 next_offset) const {
  // Where all else stays, a link that is not followed still leads where it did.
  const bool carried = !IsChained() && plan.Keeps(Source()) && !LinkDangles();
  if (plan.stream) PatchLink(*plan.stream, carried ? next_offset_ : next_offset);
}

}  // namespace cux::tiff
