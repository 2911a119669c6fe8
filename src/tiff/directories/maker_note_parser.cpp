/*
 * Reads, checks and writes a maker note, a directory that has its own byte order and whose offsets
 * may be off because the note was moved. Loading looks for the footer first, since the records
 * cannot be decoded before the byte order is known; without a footer the order is told from the
 * first records. Values are found through Corrected, so a correction has to be set before the
 * first entry is made. The path operations wrap those of the base class. A save either patches the
 * note in place or writes it anew with a footer that records its new offset.
 */
#include "tiff/directories/maker_note_parser.h"

#include <algorithm>

namespace cux::tiff {
namespace {

constexpr u32 kFooterSize = MakerNoteFooter::kSize;
constexpr std::string_view kFirmwareText = "Firmware";

bool NamesPadding(CuxPathBlockList_i* path) {
  BlockInfo_i* element = path ? path->Current() : nullptr;
  return element && element->GetKeyValue() == Tag::NotePadding;
}

Result MapResult(Result result) {
  return result == ParseResultOutOfRange ? ParseResultNotFound : result;
}

/// The notes in movies lack the texts by which those of still images are known.
bool IsMovie(u32 format_code) {
  const u32 family = FormatFamily(format_code);
  return family == kFormatMov || family == kFormatAvi || family == kFormatMp4;
}

/// Whether ProbeNoteByteOrder tells both orders of a note that begins with this record.
bool ShowsByteOrder(const IFDEntryRecord& record) {
  // With NoteSettings as 1 this is 256, whose two bytes read as 1 in the other order.
  // ProbeNoteByteOrder would take such a first record for NoteSettings and answer with the wrong
  // order.
  constexpr u16 kSwappedSettingsTag = Tag::NoteSettings << 8;
  return record.tag == Tag::NoteSettings ||
         (record.tag != kSwappedSettingsTag && VariantTypeOf(record.type) != VariantType::Empty);
}

}  // namespace

std::optional<MakerNoteFooter> ReadNoteFooter(CuxStream_i& stream, u64 start, u64 length) {
  // Also keeps the subtraction below from wrapping.
  if (length < kFooterSize) return std::nullopt;
  std::array<u8, kFooterSize> buffer;
  return MakerNoteFooter::DecodeExact(ViewExactAt(stream, start + length - kFooterSize, buffer));
}

ByteOrder ProbeNoteByteOrder(CuxStream_i& stream, u64 start, u64 length) {
  // A note begins with the tag 1. Failing that, the first record that is no padding has a type.
  for (u64 skipped = 0;; skipped += kRecordSize) {
    const auto head = ReadArrayAt<kCountAt>(stream, start + kCountSize + skipped);
    // The padding tag is 0, which reads the same in both orders, so the host's order will do.
    if (LoadInt<u16>(head, 0, kHostOrder) == Tag::NotePadding) {
      // Padding up to the end of the note tells nothing, so the loop stops here with a default.
      if (skipped >= length) return kLittleEndian;
      continue;
    }
    for (const ByteOrder order : {kLittleEndian, kBigEndian}) {
      // The bytes 01 00 mean little endian and 00 01 big endian. Only the very first record is
      // tested for this tag.
      if (skipped == 0 && LoadInt<u16>(head, 0, order) == Tag::NoteSettings) return order;
    }
    const auto has_type = [&](ByteOrder order) {
      return TiffFieldType{LoadInt<u16>(head, kTypeAt, order)} <= TiffFieldType::Double;
    };
    // Big endian needs proof: the type bytes 00 03 read as 768 in little endian, which is no type,
    // and as 3 in big endian. Where both orders or neither give a type, little endian wins.
    return !has_type(kLittleEndian) && has_type(kBigEndian) ? kBigEndian : kLittleEndian;
  }
}

bool StartsWithMakersName(CuxStream_i& stream, u64 base, Extent value) {
  if (value.length < kMakerName.size()) return false;
  std::array<u8, kMakerName.size()> room;
  return AsChars(ViewExactAt(stream, base + value.offset, room)) == kMakerName;
}

bool IsMakersNoteText(CuxStream_i& stream, u64 base, Extent note, const IFDEntryRecord& record) {
  if (record.tag != Tag::NoteImageType && record.tag != Tag::NoteFirmware) return false;
  const u32 offset = record.FieldAsOffset();
  // The offset is compared with the start of the note first, or the unsigned difference could wrap
  // and pass for a place inside.
  const bool inside =
      offset >= note.offset && Fits(offset - note.offset, record.count, note.length);
  if (record.type != TiffFieldType::Ascii || record.IsInline() || !inside) return false;

  std::array<u8, kFirmwareText.size()> buffer;
  // The text is cut to its own count, so that bytes after a short text are not taken for part of
  // it.
  const std::string_view text =
      AsChars(ReadSomeAt(stream, base + offset, buffer)).substr(0, record.count);
  // No more than the length of kFirmwareText was read, so equality here means that the text begins
  // with it; a text of five characters fails.
  if (record.tag == Tag::NoteFirmware) return text == kFirmwareText;
  return text.starts_with("IMG:") || text.starts_with("MVI:") || text.starts_with(kMakerName);
}

bool NeedsMakersText(u32 format_code) { return !IsMovie(format_code); }

Result CuxMakerNoteBlockParser::Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) {
  // The base class would answer a null stream with ParseResultInvalidRequest instead.
  return stream ? CuxMetaBlockParser::Init(stream, order, base, length) : ParseResultNullArgument;
}

void CuxMakerNoteBlockParser::Open(const TiffSource& source, Extent extent) {
  // Loading, which the base class starts, replaces byte_order_ with the note's own order, so the
  // order of the holder is kept apart for WriteOwn.
  requested_order_ = source.order;
  CuxMetaBlockParser::Open(source, extent);
}

Result CuxMakerNoteBlockParser::Rebase(CuxStream_i* stream, u64 base) {
  // WriteOwn wrote the note in the requested order, so after a write the bytes at the new place
  // are in that order.
  if (stream && placement_.writes.Newest()) byte_order_ = requested_order_;
  return CuxMetaBlockParser::Rebase(stream, base);
}

void CuxMakerNoteBlockParser::LoadDirectory() {
  footer_ = ReadNoteFooter(*stream_, placement_.Start(), placement_.length);
  // ReadRecords decodes with stored_order_, so both orders must be set before it runs.
  byte_order_ = stored_order_ =
      footer_ ? footer_->order
              : ProbeNoteByteOrder(*stream_, placement_.Start(), placement_.length);
  ReadRecords();
  const auto is_makers = [this](const Slot& slot) {
    return IsMakersNoteText(*stream_, placement_.base, {Offset(), placement_.length}, slot.record);
  };
  // The texts are looked for only where there is no footer and the format is not a movie. Each
  // record is tested with its offset as stored, without correction.
  Require(footer_ || !NeedsMakersText(format_code_) || std::ranges::any_of(AllSlots(), is_makers),
          ParseResultBadFormat);
  ValidateDirectory();
}

// If the footer records 1000 and the note now lies at 1200, a value stored at 1050 is read at
// 1250. A move towards the start works too, as the unsigned sum wraps back.
IFDEntryRecord CuxMakerNoteBlockParser::Corrected(const IFDEntryRecord& record) const {
  return NoteRecordMovedBy(record,
                           NoteShift(footer_, static_cast<u32>(Offset()), offset_correction_));
}

Result CuxMakerNoteBlockParser::SetOffsetCorrection(u32 correction) {
  // The correction tells where the values lie. Once an entry has found its value, another one
  // would set the bytes that a save claims apart from those that the entries read and write.
  const auto made = [](const Slot& slot) { return slot.entry != nullptr; };
  // Setting the same correction again is accepted at any time.
  if (correction != offset_correction_ && std::ranges::any_of(AllSlots(), made)) {
    return ParseResultInvalidRequest;
  }
  offset_correction_ = correction;
  return ResultOk;
}

std::span<CuxMetaBlockParser::Slot> CuxMakerNoteBlockParser::ListedSlots() {
  const std::span<Slot> slots = CuxMetaBlockParser::ListedSlots();
  // The slots are sorted and hold each tag once, so padding can only be the first. LiveEntries
  // uses this list too, so a note written anew has no padding records.
  return slots.subspan(!slots.empty() && slots.front().record.tag == Tag::NotePadding ? 1 : 0);
}

Result CuxMakerNoteBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (NamesPadding(path)) return ParseResultNotFound;
  return MapResult(CuxMetaBlockParser::GetValueAt(path, value));
}

Result CuxMakerNoteBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (NamesPadding(path)) return ParseResultNotImplemented;
  return MapResult(CuxMetaBlockParser::SetValueAt(path, value));
}

Result CuxMakerNoteBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  if (NamesPadding(path)) return ParseResultNotFound;
  return MapResult(CuxMetaBlockParser::RemoveAt(path));
}

Result CuxMakerNoteBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  if (NamesPadding(path)) return ParseResultNotImplemented;
  return MapResult(CuxMetaBlockParser::GetChildNamesAt(path, names));
}

bool CuxMakerNoteBlockParser::CanChangeByteOrder() {
  const IFDEntryRecord* first = nullptr;
  for (const auto& [record, entry] : AllSlots()) {
    if (record.tag == Tag::NotePadding) continue;
    // The probe reads the record that comes first in the file, which need not have the lowest tag,
    // so positions are compared.
    if (!first || record.position < first->position) first = &record;
  }
  // A footer states the order. Without one, the next reader has to probe, so the order may change
  // only if the first record would show either order.
  return (footer_ || !first || ShowsByteOrder(*first)) && CuxMetaBlockParser::CanChangeByteOrder();
}

void CuxMakerNoteBlockParser::ClaimOwn(ByteClaims& claims) {
  const auto claim = [&] {
    CuxMetaBlockParser::ClaimOwn(claims);
    // The footer counts as changed only if the byte order does.
    if (footer_) claims.Add({FooterOffset(), kFooterSize}, byte_order_ != stored_order_);
  };
  // Where a note that has changed cannot be rewritten in place, it is written anew as a whole.
  if (claims.KeepsLayout() && OwnFlags().Any()) {
    claims.Replacing(claim);
  } else {
    claim();
  }
}

u64 CuxMakerNoteBlockParser::RebuiltSize() {
  // The footer is always counted, as WriteOwn always adds one, even to a note that was read
  // without.
  return SizeWithValues(LiveEntries(), Padding::None) + kFooterSize;
}

void CuxMakerNoteBlockParser::WriteOwn(const TiffTarget& target) {
  // The note keeps the order requested at its opening, whatever the order of the target.
  const TiffTarget note = {target.stream, target.base, requested_order_};
  const EntryList entries = LiveEntries();
  WriteDirectory(note, entries);
  WriteValues(note, entries, Padding::None);
  Extent& written = Required(placement_.writes.Newest());
  WriteExact(note.stream, MakerNoteFooter{note.order, static_cast<u32>(written.offset)}.Encode());
  // The length takes in the footer, because ReadNoteFooter looks for it in the last bytes of the
  // note.
  written.length = note.Offset() - written.offset;
}

u64 CuxMakerNoteBlockParser::StandaloneSize() {
  const u64 size = RebuiltSize();
  return HasFooter() ? size : size - kFooterSize;
}

void CuxMakerNoteBlockParser::WriteStandalone(const TiffTarget& copy, const EntryList& entries) {
  // Asked before the writing, since a write noted in placement_ would turn the answer to yes.
  const bool has_footer = HasFooter();
  WriteDirectory(copy, entries);
  WriteValues(copy, entries, Padding::None);
  // A recorded offset of 0 makes NoteShift use the given correction instead of comparing offsets.
  if (has_footer) WriteExact(copy.stream, MakerNoteFooter{copy.order, 0}.Encode());
}

void CuxMakerNoteBlockParser::WriteOwnInPlace(const TiffTarget& target) {
  CuxMetaBlockParser::WriteOwnInPlace(target);
  // The converted records hold the true offsets, so the note no longer counts as moved.
  if (footer_ && target.order != stored_order_) {
    target.Patch(FooterOffset(),
                 MakerNoteFooter{target.order, static_cast<u32>(Offset())}.Encode());
  }
}

}  // namespace cux::tiff
