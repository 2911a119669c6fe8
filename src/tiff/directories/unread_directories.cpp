#include "tiff/directories/unread_directories.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "runtime/object/scope_guard.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/entries/block_tags.h"
#include "tiff/tags.h"

namespace cux::tiff {
namespace {

/// The tags whose directories are read below another; a note only below an Exif directory.
constexpr u16 kTagsBelow[] = {Tag::ExifIfd, Tag::GpsIfd, Tag::InteropIfd, Tag::MakerNote};

/// The least of kTagsBelow, which are all the tags that point at directories.
constexpr u16 kLeastBelow = std::ranges::min(kTagsBelow);

/// Whether `record`, whose value takes `size` bytes, claims that value and nothing else, as most
/// records do: its tag leads nowhere, nor does its type, which is known.
bool ClaimsOnlyItsValue(const IFDEntryRecord& record, u64 size) {
  // Asked of every record, so the tags of kTagsBelow are named.
  static_assert(std::ranges::equal(
      kTagsBelow, std::array{Tag::ExifIfd, Tag::GpsIfd, Tag::InteropIfd, Tag::MakerNote}));
  const u16 tag = record.tag;
  return size != 0 && record.type != TiffFieldType::Ifd && tag != Tag::ExifIfd &&
         tag != Tag::GpsIfd && tag != Tag::InteropIfd && tag != Tag::MakerNote;
}

/// The bit of `tag` among kTagsBelow, or 0 for another, and for a note outside Exif directories.
u32 BitBelow(u16 tag, bool in_exif) {
  if (tag < kLeastBelow) return 0;
  const auto* found = std::ranges::find(kTagsBelow, tag);
  if (found == std::end(kTagsBelow) || (tag == Tag::MakerNote && !in_exif)) return 0;
  return 1U << (found - std::begin(kTagsBelow));
}

/// Runs `read`, and answers false where what it reads cannot be read.
template <class Read>
bool Readable(Read&& read) {
  bool read_all = false;
  const Result result = ParserBoundary([&] { read_all = read(); });
  if (!IsContentFailure(result)) Check(result);
  return Succeeded(result) && read_all;
}

}  // namespace

struct UnreadDirectories::Directory {
  u64 offset = 0;
  /// The tag that leads to it, which tells its kind.
  u16 tag = 0;
  ByteOrder order = kLittleEndian;
  /// For an Exif directory: whether the make of the directory above it is the maker's.
  bool makers_file = false;
  /// How far the offsets of its values are off.
  u32 shift = 0;
  /// In the order of the file.
  std::span<const IFDEntryRecord> records;
  /// Whether their tags ascend, as they do in all but a few files.
  bool ascending = true;
  std::optional<u32> link;

  u64 RecordsEnd() const { return offset + DirectorySize(records.size()) - kLinkSize; }
  /// The first record of `tag`, which is the one that counts.
  const IFDEntryRecord* Find(u16 wanted) const { return FirstOfTag(records, wanted, ascending); }
  bool IsFirstOfTag(const IFDEntryRecord& record) const {
    return ascending || Find(record.tag) == &record;
  }
};

UnreadDirectories::UnreadDirectories(const TiffSource& source, u32 format_code,
                                     DirectoryStarts starts, ByteClaims& claims, u64 read_budget,
                                     StoredDirectories& stored)
    : source_(source),
      format_code_(format_code),
      starts_(std::move(starts)),
      claims_(claims),
      stored_(stored) {
  // One count serves all the walks of a pass, as the parsers share theirs.
  if (!claims_.UnreadRoom()) claims_.UnreadRoom() = read_budget;
}

bool UnreadDirectories::ClaimBelow(const IFDEntryRecord& pointer, bool makers_file) {
  const bool claimed = Readable([&] {
    return ClaimDirectory(pointer.tag, pointer.FieldAsOffset(), source_.order, makers_file);
  });
  return claimed && !abandoned_;
}

void UnreadDirectories::Follow(const IFDEntryRecord& record, const Directory& holder) {
  bool claimed = false;
  if (record.tag == Tag::MakerNote) {
    const std::optional<u32> correction = NoteCorrection(holder);
    claimed = correction && Readable([&] { return ClaimNote(record, holder.offset, *correction); });
  } else {
    const bool makers_file = record.tag == Tag::ExifIfd && HasMakersMake(holder);
    claimed = Readable([&] {
      return ClaimDirectory(record.tag, record.FieldAsOffset(), holder.order, makers_file);
    });
  }
  // What a parser cannot open is a value to it, as a run of bytes is to any program that does not
  // read another maker's note. Once the walk is given up, the parsers claim the rest.
  if (!claimed && !abandoned_) {
    const TiffSource source = {source_.stream, source_.base, source_.size, holder.order};
    ClaimRecordValue(record, source, {.leads_to_unopened = record.type == TiffFieldType::Ifd},
                     claims_);
  }
}

bool UnreadDirectories::ClaimDirectory(u16 tag, u64 offset, ByteOrder order, bool makers_file) {
  Directory directory = {.offset = offset, .tag = tag, .order = order, .makers_file = makers_file};
  // A directory whose link the data lacks is read only where the stream still holds it.
  if (!Read(directory) ||
      (!directory.link &&
       SizeOf(*source_.stream) < source_.base + directory.RecordsEnd() + kLinkSize) ||
      !Spend(kHeldPerDirectory + DirectorySize(directory.records.size()))) {
    return false;
  }
  ClaimStoredFrame(offset, directory.records.size(), directory.link, source_.size, claims_);
  ClaimRecords(directory);
  return true;
}

bool UnreadDirectories::ClaimNote(const IFDEntryRecord& record, u64 holder_offset, u32 correction) {
  if (abandoned_) return false;
  const Extent note = AsBlockRecord(record).Value();
  StoredNote opened;
  NoteOpening opening = NoteOpening::KeptAsBytes;
  Readable([&] {
    opening = OpenStoredNote(source_, format_code_, note, holder_offset, correction,
                             MayNest(note.offset), *claims_.UnreadRoom(), stored_, opened);
    return true;
  });
  if (opening == NoteOpening::ParsersTell) abandoned_ = true;
  if (opening != NoteOpening::Opens) {
    // Its entry keeps a note that it cannot read as the bytes it is, and holds them.
    if (!abandoned_ && Fits(note.offset, note.length, source_.size)) Spend(note.length);
    return false;
  }
  const Directory directory = {
      .offset = note.offset,
      .tag = Tag::MakerNote,
      .order = opened.order,
      .shift = opened.shift,
      .records = opened.directory->records,
      .ascending = opened.directory->ascending,
  };
  // A note has no link.
  claims_.Add({note.offset, directory.RecordsEnd() - note.offset}, false);
  if (opened.footer) {
    claims_.Add({note.End() - MakerNoteFooter::kSize, MakerNoteFooter::kSize}, false);
  }
  ClaimRecords(directory);
  return true;
}

bool UnreadDirectories::Read(Directory& directory) {
  // As a parser opens a directory: not inside one that it lies in, nor too deep.
  if (!MayNest(directory.offset)) return false;
  const StoredRecords* stored =
      stored_.Read({source_.stream, source_.base, source_.size, directory.order}, directory.offset);
  if (!stored) return false;
  directory.records = stored->records;
  directory.link = stored->link;
  directory.ascending = stored->ascending;
  return true;
}

bool UnreadDirectories::Spend(u64 held) {
  // The parsers would refuse to hold more; they are left to do so.
  u64& room = *claims_.UnreadRoom();
  if (abandoned_ || held > room) {
    abandoned_ = true;
    return false;
  }
  room -= held;
  return true;
}

void UnreadDirectories::ClaimRecords(const Directory& directory) {
  starts_.PushBack(source_.base + directory.offset);
  const ScopeGuard left([&] { starts_.Resize(starts_.size() - 1); });
  const TiffSource source = {source_.stream, source_.base, source_.size, directory.order};
  u32 followed = 0;
  // Values that follow on one another, as most do, are claimed at once, as Add would join them.
  Extent run;
  const auto claim_run = [&] {
    if (run.length != 0) claims_.Add(run, false);
    run = {};
  };
  for (const IFDEntryRecord& stored : directory.records) {
    // As ClaimRecordValue claims them, for the many records that need no more: a value in its
    // record is claimed with the directory.
    const u64 size = stored.ValueSize();
    if (ClaimsOnlyItsValue(stored, size)) {
      if (size <= kFieldSize) continue;
      const u32 offset = stored.FieldAsOffset() + directory.shift;
      if (run.length != 0 && offset == run.End() && Fits(offset, size, claims_.DataSize())) {
        run.length += size;
      } else {
        claim_run();
        run = {offset, size};
      }
      continue;
    }
    claim_run();
    const IFDEntryRecord record =
        directory.shift != 0 ? NoteRecordMovedBy(stored, directory.shift) : stored;
    // Of the records of one tag the first counts; the others are values.
    const u32 bit = BitBelow(record.tag, directory.tag == Tag::ExifIfd);
    if (bit != 0 && (followed & bit) == 0) {
      followed |= bit;
      Follow(record, directory);
    } else {
      ClaimRecordValue(record, source, {.leads_to_unopened = record.type == TiffFieldType::Ifd},
                       claims_);
    }
  }
  claim_run();
}

std::optional<u32> UnreadDirectories::NoteCorrection(const Directory& holder) const {
  // Only an Exif directory of the maker's file holds the maker's note.
  if (holder.tag != Tag::ExifIfd || !holder.makers_file) return std::nullopt;
  const IFDEntryRecord* schema = holder.Find(Tag::OffsetSchema);
  if (!schema) return 0;
  // One of another form makes the note unreadable to the parsers.
  if (schema->type != TiffFieldType::SLong || schema->count != 1) return std::nullopt;
  return schema->FieldAsOffset();
}

bool UnreadDirectories::HasMakersMake(const Directory& holder) const {
  const IFDEntryRecord* make = holder.Find(Tag::Make);
  if (!make || (make->type != TiffFieldType::Ascii && make->type != TiffFieldType::Utf8)) {
    return false;
  }
  const Extent text = NoteRecordMovedBy(*make, holder.shift).Value();
  if (!Fits(text.offset, text.length, source_.size)) return false;
  return Readable([&] { return StartsWithMakersName(*source_.stream, source_.base, text); });
}

}  // namespace cux::tiff
