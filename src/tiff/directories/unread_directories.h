#pragma once

#include <optional>
#include <vector>

#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/stored_directories.h"
#include "tiff/directories/unopened_note.h"
#include "tiff/entries/block_tags.h"
#include "tiff/entries/entry_record.h"
#include "tiff/layout/byte_claims.h"

namespace cux::tiff {

/// How a directory claims the value of one of its records.
struct ValueClaim {
  bool rewritten = false;
  /// Whether the directory is written in another byte order.
  bool converted = false;
  /// Whether the record points at data that the library carries through a save but does not open.
  bool leads_to_unopened = false;
};

/// Claims what the value of `record`, a record of a directory in `source` with its offsets as the
/// directory reads them, takes.
inline void ClaimRecordValue(const IFDEntryRecord& record, const TiffSource& source, ValueClaim how,
                             ByteClaims& claims) {
  const u64 size = record.ValueSize();
  // Most values lie in their record, and lead nowhere.
  if (size - 1 < kFieldSize && !how.leads_to_unopened && !IsDirectoryTag(record.tag)) return;
  if (size > kFieldSize) {
    claims.Add({record.FieldAsOffset(), size}, how.rewritten || how.converted);
  } else if (record.count > kFieldSize && MayHoldBlock(record.tag)) {
    claims.Add(AsBlockRecord(record).Value(), how.rewritten);
  }
  if (how.leads_to_unopened) claims.AddUnopened(source, record);
  // A pointer to a directory beyond the data shields where it leads, as a link there does.
  if (IsDirectoryTag(record.tag) && record.FieldAsOffset() >= source.size) {
    claims.Shield({record.FieldAsOffset(), 1});
  }
  // The field of an unknown type may point at its value, which may well hold zeros.
  if (claims.KeepsLayout() && size == 0 && record.count != 0 && record.type != TiffFieldType::Ifd) {
    claims.ShieldOnward(record.FieldAsOffset());
  }
}

/// Claims, as not rewritten, the count and the records of the directory at `offset` that holds
/// `count` of them, and its link where the data holds it, in data of `data_size` bytes.
inline void ClaimStoredFrame(u64 offset, u64 count, std::optional<u32> link, u64 data_size,
                             ByteClaims& claims) {
  const u64 records_end = offset + DirectorySize(count) - kLinkSize;
  claims.Add({offset, records_end - offset}, false);
  if (!link) return;
  claims.Add({records_end, kLinkSize}, false);
  // A link beyond the data ends the chain only while nothing new lands where it leads.
  if (*link >= data_size) claims.Shield({*link, DirectorySize(0)});
}

/// The question whether a save in place writes over bytes that another part reads must take in
/// the directories that nobody has asked for: the Exif, GPS and interoperability directories and
/// the maker's own note. Their records tell enough for that, and reading them is far cheaper than
/// opening each as a parser. What they claim is never less than the parsers would: where a parser
/// could not open a directory, it claims its record as a value, as an entry that cannot be read
/// does, and a note claims its whole run of bytes besides.
class UnreadDirectories {
 public:
  /// For the directories below one of `source`, in a file of `format_code`, that starts at
  /// `starts.back()`, under those that start at the others (where one lies in another stream, at a
  /// start that none has here). It reads as far as the parsers may still hold, `read_budget` by
  /// their count, over all the walks for `claims`.
  UnreadDirectories(const TiffSource& source, u32 format_code, DirectoryStarts starts,
                    ByteClaims& claims, u64 read_budget, StoredDirectories& stored);

  /// Claims, as not rewritten, what the Exif, GPS or interoperability directory that `pointer`
  /// leads to takes, with all below it, just as the parsers would. `makers_file` tells whether the
  /// make of the directory that holds `pointer` is the maker's. False where that directory cannot
  /// be read, or where the walk has given up, for what only the parsers can tell or for what they
  /// may not hold: then they must open it, and what was claimed so far they claim too.
  bool ClaimBelow(const IFDEntryRecord& pointer, bool makers_file);

 private:
  struct Directory;

  /// Claims the directory that `record` of `holder` leads to, or else the record as a value.
  void Follow(const IFDEntryRecord& record, const Directory& holder);
  /// Whether the directory of the kind of `tag` at `offset` could be read, and is claimed.
  bool ClaimDirectory(u16 tag, u64 offset, ByteOrder order, bool makers_file);
  /// The same for the maker's own note of `record`, whose offsets are off by `correction` where
  /// no footer tells.
  bool ClaimNote(const IFDEntryRecord& record, u64 holder_offset, u32 correction);
  bool MayNest(u64 offset) const { return MayNestBelow(starts_, source_.base + offset); }
  /// Reads the records of `directory`; false where the data does not hold them, or where it lies
  /// inside one that it is read for or too deep.
  bool Read(Directory& directory);
  /// Counts what the parsers would hold; false, and the walk given up, beyond what they may.
  bool Spend(u64 held);
  /// Claims the values of `directory` and follows the records that lead below it.
  void ClaimRecords(const Directory& directory);
  /// What the offsets of the maker's note below `holder` are off by where no footer tells; nothing
  /// where the parsers would not read it as the maker's.
  std::optional<u32> NoteCorrection(const Directory& holder) const;
  /// Whether the make in `holder` is the maker's.
  bool HasMakersMake(const Directory& holder) const;

  TiffSource source_;
  u32 format_code_;
  /// Of the directories that the one being read lies in.
  DirectoryStarts starts_;
  ByteClaims& claims_;
  StoredDirectories& stored_;
  bool abandoned_ = false;
};

}  // namespace cux::tiff
