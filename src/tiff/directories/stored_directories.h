#pragma once

#include <optional>
#include <span>
#include <vector>

#include "tiff/entries/entry_record.h"

namespace cux::tiff {

/// A directory as the file holds it.
struct StoredRecords {
  /// In the order of the file.
  std::vector<IFDEntryRecord> records;
  /// Where the data holds it.
  std::optional<u32> link;
  /// Whether the tags ascend, as they do in all but a few files: then each record is the first of
  /// its tag.
  bool ascending = true;

  /// Whether `record`, one of these, is the first of its tag, which is the one that counts.
  bool IsFirstOfTag(const IFDEntryRecord& record) const;
};

/// The directory at `offset` of `source`, read as a parser reads it. False where the data does not
/// hold the records.
bool ReadStoredRecords(const TiffSource& source, u64 offset, StoredRecords& stored);

/// Reads directories without a parser, each once, for the walks of a save that may ask for one
/// more than once. What it keeps is what the file holds, which stays so while the directory that
/// keeps this is bound to the file.
class StoredDirectories {
 public:
  /// ReadStoredRecords; null where the data does not hold the records. The answer holds until the
  /// next Read, the records it has until Forget.
  const StoredRecords* Read(const TiffSource& source, u64 offset);
  void Forget() noexcept { read_.clear(); }

 private:
  struct Entry {
    u64 offset;
    u64 size;
    ByteOrder order;
    /// Nothing where the data does not hold the records.
    std::optional<StoredRecords> stored;
  };
  std::vector<Entry> read_;
};

/// The first of `records` of `tag`, which is the one that a parser reads; null when there is none.
const IFDEntryRecord* FirstOfTag(std::span<const IFDEntryRecord> records, u16 tag);

}  // namespace cux::tiff
