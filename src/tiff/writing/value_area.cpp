#include "tiff/writing/value_area.h"

namespace cux::tiff {
namespace {

bool StartsEven(CuxIFDEntryNode& entry, Padding padding) {
  return padding == Padding::Even || entry.ChildDirectory();
}

}  // namespace

u64 EndOfValues(u64 position, const EntryList& entries, Padding padding) {
  for (CuxIFDEntryNode* entry : entries) {
    const u64 size = entry->GetSize();
    if (size <= kFieldSize) continue;
    position = (StartsEven(*entry, padding) ? AlignEven(position) : position) + size;
  }
  return position;
}

void WriteValues(const TiffTarget& target, const EntryList& entries, Padding padding) {
  for (CuxIFDEntryNode* entry : entries) {
    if (entry->FitsRecord()) continue;
    if (StartsEven(*entry, padding)) WriteZeros(target.stream, EvenPadding(target.Offset()));
    entry->WriteValueData(target);
  }
  // The last value, too, must end where an offset can reach.
  target.Offset();
}

void Substitute(EntryList& entries, CuxIFDEntryNode& stand_in) {
  const auto place = std::ranges::lower_bound(entries, stand_in.Tag(), {}, &CuxIFDEntryNode::Tag);
  if (place != entries.end() && (*place)->Tag() == stand_in.Tag()) {
    *place = &stand_in;
  } else {
    entries.insert(place, &stand_in);
  }
}

}  // namespace cux::tiff
