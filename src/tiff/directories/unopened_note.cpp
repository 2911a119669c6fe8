#include "tiff/directories/unopened_note.h"

#include <algorithm>

#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/directories/stored_directories.h"
#include "tiff/entries/block_tags.h"

namespace cux::tiff {
namespace {

/// Runs `read`, and answers `unknown` where what it reads cannot be read: the parsers tell then.
template <class Answer, class Read>
Answer OrElse(Answer unknown, Read&& read) {
  Answer answer = unknown;
  const Result result = ParserBoundary([&] { answer = read(); });
  return Succeeded(result) ? answer : unknown;
}

/// What OpenStoredNote tells, but for what the parsers may still hold.
StoredDirectories::NoteAnswer ReadStoredNote(const TiffSource& source, u32 format_code, Extent note,
                                             u64 holder_offset, u32 correction, bool may_nest,
                                             StoredDirectories& stored) {
  StoredDirectories::NoteAnswer answer;
  StoredNote& opened = answer.opened;
  if (note.offset == holder_offset || note.length <= kFieldSize ||
      !Fits(note.offset, note.length, source.size) || !may_nest) {
    return answer;
  }
  CuxStream_i& stream = *source.stream;
  const u64 start = source.base + note.offset;
  opened.footer = ReadNoteFooter(stream, start, note.length);
  opened.order =
      opened.footer ? opened.footer->order : ProbeNoteByteOrder(stream, start, note.length);
  opened.directory =
      stored.Read({source.stream, source.base, source.size, opened.order}, note.offset);
  if (!opened.directory) return answer;
  const StoredRecords& directory = *opened.directory;
  const auto is_makers = [&](const IFDEntryRecord& record) {
    return directory.IsFirstOfTag(record) && IsMakersNoteText(stream, source.base, note, record);
  };
  if ((!opened.footer && NeedsMakersText(format_code) &&
       std::ranges::none_of(directory.records, is_makers)) ||
      note.length < DirectorySize(directory.records.size()) - kCountSize) {
    return answer;
  }
  // The parsers hold the note's directory, and its bytes besides.
  answer.held = kHeldPerDirectory + DirectorySize(directory.records.size());

  // The entry checks each value where it lies, as far as the Exif directory tells.
  opened.shift = NoteShift(opened.footer, static_cast<u32>(note.offset), correction);
  answer.opening = NoteOpening::Opens;
  for (const IFDEntryRecord& record : directory.records) {
    // A block in a note is opened with it, which only its parser does.
    const bool block = MayHoldBlock(record.tag);
    const u64 size = record.ValueSize();
    // Of the records of one tag the first counts, and the padding is none; a value in its record
    // lies where the record does.
    if ((!block && size <= kFieldSize) || record.tag == Tag::NotePadding ||
        !directory.IsFirstOfTag(record)) {
      continue;
    }
    if (block) {
      answer.opening = NoteOpening::ParsersTell;
      break;
    }
    // As NoteRecordMovedBy moves it.
    const u32 moved = record.FieldAsOffset() + opened.shift;
    if (!Fits(moved, size, source.size)) {
      answer.opening = NoteOpening::KeptAsBytes;
      break;
    }
  }
  return answer;
}

}  // namespace

bool UnopenedNote::Spend(u64 held) {
  if (held > room_) return false;
  room_ -= held;
  return true;
}

std::optional<UnopenedNote::Exif> UnopenedNote::ReadExif(const IFDEntryRecord& pointer) {
  return OrElse(std::optional<Exif>(), [&] { return TryReadExif(pointer); });
}

std::optional<UnopenedNote::Exif> UnopenedNote::TryReadExif(const IFDEntryRecord& pointer) {
  // As the pointer's entry opens the directory, whatever the record's type.
  Exif exif = {.source = source_, .offset = pointer.FieldAsOffset()};
  const StoredRecords* stored = MayNest(exif.offset) ? stored_.Read(source_, exif.offset) : nullptr;
  if (!stored) return std::nullopt;
  exif.records = stored->records;
  exif.ascending = stored->ascending;
  // A directory whose link the data lacks is read only where the stream still holds it.
  const u64 records_end = exif.offset + DirectorySize(exif.records.size()) - kLinkSize;
  if (!stored->link && SizeOf(*source_.stream) < source_.base + records_end + kLinkSize) {
    return std::nullopt;
  }
  if (!Spend(kHeldPerDirectory + DirectorySize(exif.records.size()))) return std::nullopt;
  starts_.PushBack(source_.base + exif.offset);
  return exif;
}

NoteLong UnopenedNote::ReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag,
                                u32 correction) {
  return OrElse(NoteLong(), [&] { return TryReadLong(exif, record, tag, correction); });
}

NoteLong UnopenedNote::TryReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag,
                                   u32 correction) {
  const Extent note = AsBlockRecord(record).Value();
  StoredNote opened;
  if (OpenStoredNote(exif.source, format_code_, note, exif.offset, correction, MayNest(note.offset),
                     room_, stored_, opened) != NoteOpening::Opens) {
    return {};
  }
  const IFDEntryRecord* found =
      FirstOfTag(opened.directory->records, tag, opened.directory->ascending);
  if (!found || found->type != TiffFieldType::Long || found->count != 1) return {.known = true};
  return {.known = true, .value = found->FieldAsOffset()};
}

NoteOpening OpenStoredNote(const TiffSource& source, u32 format_code, Extent note,
                           u64 holder_offset, u32 correction, bool may_nest, u64& room,
                           StoredDirectories& stored, StoredNote& opened) {
  // The walk over the directories of a save and the read of the note's offset tags ask alike.
  const StoredDirectories::NoteAnswer answer =
      stored.Note({source.stream, source.base, source.size, format_code, note.offset, note.length,
                   holder_offset, correction, may_nest},
                  [&] {
                    return ReadStoredNote(source, format_code, note, holder_offset, correction,
                                          may_nest, stored);
                  });
  opened = answer.opened;
  if (!answer.held) return NoteOpening::KeptAsBytes;
  const u64 held = *answer.held;
  if (held > room || note.length > room - held) return NoteOpening::ParsersTell;
  room -= held + note.length;
  return answer.opening;
}

}  // namespace cux::tiff
