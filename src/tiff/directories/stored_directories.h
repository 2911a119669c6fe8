#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "tiff/entries/entry_record.h"
#include "tiff/tiff_header.h"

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

/// The first of `records` of `tag`, which is the one that a parser reads; null when there is none.
/// Where their tags ascend, as `ascending` tells, it is found by halves.
const IFDEntryRecord* FirstOfTag(std::span<const IFDEntryRecord> records, u16 tag,
                                 bool ascending = false);

inline bool StoredRecords::IsFirstOfTag(const IFDEntryRecord& record) const {
  return ascending || FirstOfTag(records, record.tag) == &record;
}

/// The directory at `offset` of `source`, read as a parser reads it. False where the data does not
/// hold the records.
bool ReadStoredRecords(const TiffSource& source, u64 offset, StoredRecords& stored);

/// What the entry of a maker's note makes of the note.
enum class NoteOpening {
  Opens,
  /// It keeps the note as the bytes it is.
  KeptAsBytes,
  /// Only the note's parser can tell, or the parsers would hold more than they may.
  ParsersTell,
};

/// A maker's note as its entry opens it, read from the file alone.
struct StoredNote {
  const StoredRecords* directory = nullptr;
  std::optional<TiffHeader> footer;
  ByteOrder order = kLittleEndian;
  /// How far the offsets of its values are off.
  u32 shift = 0;
};

/// Reads directories and maker's notes without a parser, each once, for the walks of a save that
/// may ask for one more than once. What it keeps is what the file holds, which stays so while the
/// directory that keeps this is bound to the file.
class StoredDirectories {
 public:
  /// ReadStoredRecords; null where the data does not hold the records. The answer holds until the
  /// next Read, the records it has until Forget.
  const StoredRecords* Read(const TiffSource& source, u64 offset);

  /// All that tells how the entry of a maker's note would open it, but for what the parsers may
  /// still hold.
  struct NoteQuestion {
    CuxStream_i* stream;
    u64 base;
    u64 size;
    u32 format_code;
    /// Of the note.
    u64 offset;
    u64 length;
    /// Of the directory that holds the note.
    u64 holder_offset;
    u32 correction;
    bool may_nest;

    bool operator==(const NoteQuestion&) const = default;
  };
  /// What the file tells of such a note.
  struct NoteAnswer {
    /// What the parsers hold for the note where its entry would read its directory; nothing where
    /// the entry keeps it as bytes, whatever they may hold.
    std::optional<u64> held;
    /// What the entry makes of the note where the parsers may hold that much.
    NoteOpening opening = NoteOpening::KeptAsBytes;
    /// Where a kept answer is given again, its directory is read again too.
    StoredNote opened;
  };
  /// The answer that `answer` gives to `question`, or the one that it gave when the same question
  /// was the last one asked, with the records of the note's directory read again from what Read
  /// keeps. An answer that fails is not kept.
  template <class Answer>
  NoteAnswer Note(const NoteQuestion& question, Answer&& answer);

  void Forget() noexcept {
    read_.clear();
    note_.reset();
  }

 private:
  struct Entry {
    u64 offset;
    u64 size;
    ByteOrder order;
    /// Nothing where the data does not hold the records.
    std::optional<StoredRecords> stored;
  };
  std::vector<Entry> read_;
  struct KeptNote {
    NoteQuestion question;
    NoteAnswer answer;
  };
  /// A save asks about one note, which takes a walk and a read of its offset tags.
  std::optional<KeptNote> note_;
};

template <class Answer>
StoredDirectories::NoteAnswer StoredDirectories::Note(const NoteQuestion& question,
                                                      Answer&& answer) {
  if (!note_ || !(note_->question == question)) {
    note_.reset();
    note_ = {question, answer()};
    return note_->answer;
  }
  NoteAnswer kept = note_->answer;
  if (kept.opened.directory) {
    kept.opened.directory =
        Read({question.stream, question.base, question.size, kept.opened.order}, question.offset);
  }
  return kept;
}

}  // namespace cux::tiff
