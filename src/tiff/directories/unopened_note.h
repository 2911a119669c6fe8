#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "paths/interfaces/parser_interfaces.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/stored_directories.h"
#include "tiff/entries/entry_record.h"

namespace cux::tiff {

/// Whether a parser opens a directory at `start` of the stream below those that start at `starts`:
/// where it lies inside none of them, and not too deep.
inline bool MayNestBelow(std::span<const u64> starts, u64 start) {
  return starts.size() <= kMaxTiffNesting && std::ranges::find(starts, start) == starts.end();
}

/// Reads the note at `note` of `source` as its entry opens it below the directory at
/// `holder_offset`, in a file of `format_code` whose Exif directory records `correction`, into
/// `opened`. Step by step: a run of bytes of its own inside the data where the directories that it
/// would lie in allow one (`may_nest`), a directory that reads as the maker's, the bytes that it
/// holds, taken from `room` (what the parsers may still hold), and every value inside the data.
NoteOpening OpenStoredNote(const TiffSource& source, u32 format_code, Extent note,
                           u64 holder_offset, u32 correction, bool may_nest, u64& room,
                           StoredDirectories& stored, StoredNote& opened);

/// Reads a Long of the maker's note from the file alone, where nobody has opened the note, nor the
/// Exif directory that holds it, with the rules by which their parsers would read them: as far as
/// the records of the two directories, their footer or first records, the first record of a tag
/// and the bytes that the parsers may hold tell. Wherever the parsers would refuse what they read,
/// or open more than these two, it tells nothing, and they are to read it.
class UnopenedNote {
 public:
  /// Below the directory of `source` that starts at `starts.back()`, under those that start at the
  /// others, in a file of `format_code`, while the parsers may still hold `room` bytes.
  UnopenedNote(const TiffSource& source, u32 format_code, DirectoryStarts starts, u64 room,
               StoredDirectories& stored)
      : source_(source),
        format_code_(format_code),
        starts_(std::move(starts)),
        room_(room),
        stored_(stored) {}

  /// The Exif directory that `pointer` leads to, as its parser reads it.
  struct Exif {
    TiffSource source;
    u64 offset = 0;
    std::span<const IFDEntryRecord> records;
    /// Whether their tags ascend.
    bool ascending = true;
  };
  /// Nothing where its parser would not open it.
  std::optional<Exif> ReadExif(const IFDEntryRecord& pointer);

  /// The Long under `tag` of the maker's note of `record`, a record of `exif` whose offset-schema
  /// tag holds `correction`. The Long lies in its record, but the note opens only where all its
  /// values lie inside the data.
  NoteLong ReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag, u32 correction);

 private:
  std::optional<Exif> TryReadExif(const IFDEntryRecord& pointer);
  NoteLong TryReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag, u32 correction);
  bool MayNest(u64 offset) const { return MayNestBelow(starts_, source_.base + offset); }
  /// Counts what the parsers would hold; false beyond what they may.
  bool Spend(u64 held);

  TiffSource source_;
  u32 format_code_;
  DirectoryStarts starts_;
  u64 room_;
  StoredDirectories& stored_;
};

}  // namespace cux::tiff
