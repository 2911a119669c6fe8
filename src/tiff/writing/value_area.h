#pragma once

#include "tiff/entries/entry_node.h"

// The values that do not fit their records, laid out in the order of the list.

namespace cux::tiff {

/// TIFF starts each value at an even position; the maker note does not.
enum class Padding { Even, None };

/// Where the values end that start at `position`.
u64 EndOfValues(u64 position, const EntryList& entries, Padding padding = Padding::Even);

/// The size of a directory of these entries and of their values.
inline u64 SizeWithValues(const EntryList& entries, Padding padding = Padding::Even) {
  return EndOfValues(DirectorySize(entries.size()), entries, padding);
}

/// Writes the values at the target's position and enters them in the records last written.
void WriteValues(const TiffTarget& target, const EntryList& entries,
                 Padding padding = Padding::Even);

/// Puts `stand_in` into a list that ascends by tag, in the place of the entry of its tag if any.
void Substitute(EntryList& entries, CuxIFDEntryNode& stand_in);

}  // namespace cux::tiff
