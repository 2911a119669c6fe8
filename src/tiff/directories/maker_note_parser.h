#pragma once

#include <optional>
#include <string_view>

#include "paths/interfaces/parser_types.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/tags.h"
#include "tiff/tiff_header.h"

namespace cux::tiff {

/// How the make of the maker's own cameras begins.
inline constexpr std::string_view kMakerName = "Zelno";

/// Whether the text `value` of the TIFF data at `base` of `stream`, which holds it, begins with
/// kMakerName: the test of a make that nobody has made an entry of.
bool StartsWithMakersName(CuxStream_i& stream, u64 base, Extent value);

/// The end of a note: a TIFF header whose offset is that at which the note was written.
using MakerNoteFooter = TiffHeader;

/// The footer of the note of `length` bytes at `start` of `stream`, where it ends in one.
std::optional<MakerNoteFooter> ReadNoteFooter(CuxStream_i& stream, u64 start, u64 length);
/// The byte order of a note that has no footer, told from its first records.
ByteOrder ProbeNoteByteOrder(CuxStream_i& stream, u64 start, u64 length);
/// How far the offsets of the note at `offset` are off: by as far as another program moved it
/// since the footer was written, or else by `correction`, which the Exif directory records.
inline u32 NoteShift(const std::optional<MakerNoteFooter>& footer, u32 offset, u32 correction) {
  const u32 recorded = footer ? footer->ifd0_offset : offset;
  return recorded != 0 ? offset - recorded : correction;
}
/// `record` of a note, with its value found `shift` bytes on.
inline IFDEntryRecord NoteRecordMovedBy(const IFDEntryRecord& record, u32 shift) {
  if (shift == 0 || record.IsInline()) return record;
  IFDEntryRecord moved = record;
  moved.field = ToBytes(record.FieldAsOffset() + shift, record.order);
  return moved;
}
/// Whether `record` of the note at `note` of the TIFF data at `base` is a text inside the note
/// that only the maker writes. A note without a footer is the maker's only with such a text.
bool IsMakersNoteText(CuxStream_i& stream, u64 base, Extent note, const IFDEntryRecord& record);
/// Whether the notes of a file of `format_code` show such texts: those of movies lack them.
bool NeedsMakersText(u32 format_code);

/// The maker's own note: a directory without a chain, whose values are not padded. It is written
/// with a footer that records its byte order and offset, so that its values are still found after
/// another program has moved it. One without a footer must show a text that only the maker writes.
class CuxMakerNoteBlockParser : public DirectoryClass<CuxMakerNoteBlockParser, CuxMetaBlockParser,
                                                      CuxBaseMakerNoteBlockParsePrivate_i> {
 public:
  /// The length is that of the note, whose values may lie anywhere in the stream.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  void Open(const TiffSource& source, Extent extent) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;

  // These four refuse the tag 0, and answer an index out of range with ParseResultNotFound.
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;

  u32 GetParserType() override { return kMakerNoteParserType; }
  Result GetLinkedBlock(i32 /*n*/, Block** /*out*/) override { return ParseResultNotImplemented; }
  Result SetLinkedBlock(Block* /*next*/) override { return ParseResultNotImplemented; }

  /// Only the maker's notes are parsed at all, so the flag changes nothing.
  Result SetOwnMaker(u8 /*flag*/) override { return ResultOk; }
  Result SetOffsetCorrection(u32 correction) override;

  u64 RebuiltSize() override;

 protected:
  u32 GetBlockTag() const override { return Tag::MakerNote; }
  void LoadDirectory() override;
  IFDEntryRecord Corrected(const IFDEntryRecord& record) const override;
  std::span<Slot> ListedSlots() override;

  bool CanChangeByteOrder() override;
  void ClaimOwn(ByteClaims& claims) override;
  void WriteOwn(const TiffTarget& target) override;
  void WriteOwnInPlace(const TiffTarget& target) override;
  void WriteStandalone(const TiffTarget& copy, const EntryList& entries) override;
  u64 StandaloneSize() override;

 private:
  u64 FooterOffset() const { return Offset() + placement_.length - MakerNoteFooter::kSize; }
  /// Whether the note was read with a footer, or has been written since.
  bool HasFooter() const { return footer_ || placement_.writes.Newest(); }

  /// As the file holds it.
  std::optional<MakerNoteFooter> footer_;
  /// A rebuild writes the note in the order of the directory that held it when it was opened.
  ByteOrder requested_order_ = kLittleEndian;
  u32 offset_correction_ = 0;
};

}  // namespace cux::tiff
