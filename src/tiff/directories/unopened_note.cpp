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

}  // namespace

bool UnopenedNote::MayNest(u64 offset) const {
  return starts_.size() <= kMaxTiffNesting &&
         std::ranges::find(starts_, source_.base + offset) == starts_.end();
}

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
  // A directory whose link the data lacks is read only where the stream still holds it.
  const u64 records_end = exif.offset + DirectorySize(exif.records.size()) - kLinkSize;
  if (!stored->link && SizeOf(*source_.stream) < source_.base + records_end + kLinkSize) {
    return std::nullopt;
  }
  if (!Spend(kHeldPerDirectory + DirectorySize(exif.records.size()))) return std::nullopt;
  starts_.push_back(source_.base + exif.offset);
  return exif;
}

NoteLong UnopenedNote::ReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag,
                                u32 correction) {
  return OrElse(NoteLong(), [&] { return TryReadLong(exif, record, tag, correction); });
}

NoteLong UnopenedNote::TryReadLong(const Exif& exif, const IFDEntryRecord& record, u16 tag,
                                   u32 correction) {
  // As the note's entry opens it, step by step: a run of bytes of its own inside the data, a
  // directory of sound records that reads as the maker's, the bytes it holds, and every value
  // inside the data. One that fails a step is kept as bytes, which the parsers tell.
  const IFDEntryRecord block = AsBlockRecord(record);
  const Extent note = block.Value();
  if (block.IsInline() || note.offset == exif.offset ||
      !Fits(note.offset, note.length, exif.source.size) || !MayNest(note.offset)) {
    return {};
  }
  CuxStream_i& stream = *exif.source.stream;
  const u64 start = exif.source.base + note.offset;
  const std::optional<MakerNoteFooter> footer = ReadNoteFooter(stream, start, note.length);
  const ByteOrder order = footer ? footer->order : ProbeNoteByteOrder(stream, start, note.length);
  const StoredRecords* directory =
      stored_.Read({exif.source.stream, exif.source.base, exif.source.size, order}, note.offset);
  // Of the records of one tag only the first counts, which a note whose tags ascend makes plain.
  if (!directory || !directory->ascending) return {};
  const std::span<const IFDEntryRecord> records = directory->records;
  const auto is_makers = [&](const IFDEntryRecord& stored) {
    return IsMakersNoteText(stream, exif.source.base, note, stored);
  };
  if ((!footer && NeedsMakersText(format_code_) && std::ranges::none_of(records, is_makers)) ||
      note.length < DirectorySize(records.size()) - kCountSize ||
      !Spend(kHeldPerDirectory + DirectorySize(records.size())) || !Spend(note.length)) {
    return {};
  }
  // The entry checks each value where it lies, as far as the Exif directory tells.
  const u32 shift = NoteShift(footer, static_cast<u32>(note.offset), correction);
  for (const IFDEntryRecord& stored : records) {
    if (stored.tag == Tag::NotePadding) continue;
    // A block in a note is opened with it, which only its parser does.
    if (MayHoldBlock(stored.tag)) return {};
    const Extent value = NoteRecordMovedBy(stored, shift).Value();
    if (!stored.IsInline() && !Fits(value.offset, value.length, exif.source.size)) return {};
  }
  const IFDEntryRecord* found = FirstOfTag(records, tag);
  if (!found || found->type != TiffFieldType::Long || found->count != 1) return {.known = true};
  return {.known = true, .value = found->FieldAsOffset()};
}

}  // namespace cux::tiff
