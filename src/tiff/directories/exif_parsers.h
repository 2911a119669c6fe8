#pragma once

#include "paths/interfaces/parser_types.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/tags.h"

// The Exif directory and its two companions.

namespace cux::tiff {

/// A directory that is an ordinary one in all but its interface and its numbers.
template <class Face, u16 kTag, ParserType kType>
class PlainDirectory
    : public DirectoryClass<PlainDirectory<Face, kTag, kType>, CuxMetaBlockParser, Face> {
 public:
  u32 GetParserType() override { return kType; }

 protected:
  u32 GetBlockTag() const override { return kTag; }
  bool IsChained() const override { return false; }
};

using CuxGPSBlockParser =
    PlainDirectory<CuxBaseGPSBlockParsePrivate_i, Tag::GpsIfd, kGpsParserType>;
using CuxInteropBlockParser =
    PlainDirectory<CuxBaseInteropBlockParsePrivate_i, Tag::InteropIfd, kInteropParserType>;

/// The Exif directory. The maker's own note is a nested block. Any other note is moved byte for
/// byte, and the offset-schema tag adds up how far that has put its inner offsets off.
class CuxExifBlockParser : public DirectoryClass<CuxExifBlockParser, CuxMetaBlockParser,
                                                 CuxBaseExifBlockParsePrivate_i> {
 public:
  u32 GetParserType() override { return kExifParserType; }
  /// Neither flag changes anything: the camera's make alone decides whose note it is.
  Result SetOwnMakerNote(u8 /*flag*/) override { return ResultOk; }
  Result SetFlag2(u8 /*flag*/) override { return ResultOk; }
  void TakeOriginFrom(Block& original) override;

  /// Another maker's note as bytes: where its offsets were computed for, and where the newest write
  /// put it (0 before any). Nothing without such a note, or with one that fits its record.
  struct NotePlace {
    u32 origin = 0;
    u32 written = 0;
  };
  std::optional<NotePlace> ForeignNotePlace();
  /// Zeros that a rebuild writes in front of that note, so that it lands where its offsets lead.
  void SetNoteGap(u32 gap) { note_gap_ = gap; }

 protected:
  u32 GetBlockTag() const override { return Tag::ExifIfd; }
  bool IsChained() const override { return false; }
  std::unique_ptr<CuxIFDEntryNode> CreateEntryNode(u16 tag) override;
  /// Not with a note that is kept as bytes: those would stay in the order they were read in.
  bool CanChangeByteOrder() override;
  EntryList RebuiltEntries() override;
  u64 RebuiltSize() override;
  void WriteOwn(const TiffTarget& target) override;
  EntryList KeptEntries(KeptPlan& plan) override;
  void PlaceOwnData(KeptPlan& plan) override;
  bool HoldsForeignNote() override { return OpaqueNote() != nullptr; }
  void ForgetEntries() noexcept override;

 private:
  bool IsMakersFile() const;
  /// The note, when it is written as bytes.
  CuxIFDEntryNode* OpaqueNote();
  u32 OffsetSchema();
  /// The offset of that note to which the offset-schema tag refers.
  u32 OriginOf(const CuxIFDEntryNode& note) const;
  /// Enters in the offset-schema tag as last written how far that note has moved.
  void PatchOffsetSchema(const TiffTarget& target);
  /// The values of a rebuild but that note, which comes between the two lists, and how many
  /// entries the directory has.
  struct AroundNote {
    EntryList before;
    EntryList after;
    std::size_t count = 0;
  };
  AroundNote ValuesAroundNote();

  /// A copy of the directory moves the note, but has the tag as it was.
  std::optional<u32> note_origin_;
  /// Whether the directory that this one is a copy of held the maker's own note.
  bool makers_copy_ = false;
  CuxIFDEntryNode written_schema_{*this, Tag::OffsetSchema};
  u32 note_gap_ = 0;
};

}  // namespace cux::tiff
