#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cux/class_ids.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/root_parser.h"
#include "paths/parsers/trailer_host.h"
#include "tiff/roots/ifd_chain.h"
#include "tiff/tiff_header.h"

namespace cux::tiff {

class CuxExifBlockParser;

/// The root of a TIFF structure, be it a file of its own or data inside another file. Its body is
/// the header and the chain of IFDs ("[n]ifd"); the trailer ("optionaldata") may follow.
///
/// While no size in the body has changed, a save writes only the edits where they lie. Otherwise it
/// keeps every byte that it does not change where it is, and writes what is new into free room,
/// behind the end if need be. Only a change of byte order, or TIFF data in a JPEG that would no
/// longer fit its segment, lays the body out anew, and leaves behind the bytes that no tag reaches.
class CuxTIFFParser : public Extended<HostableRootParser, CuxBaseTiffParsePrivate_i> {
 public:
  CuxTIFFParser() : Extended(kFormatTiff) {}

  /// Reads the header and the chain of directories, but no value.
  Result Open(CuxStream_i* stream, u64 base) override;
  Result SetSize32(u32 size) override;
  Result OpenOptionalData() override;
  Result LoadAll() override;

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  /// An offset is asked for in order to patch the bytes there. So those that another value shares,
  /// and goes on sharing after a save, are not found.
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  Result GetOffsetOfText(const char16_t* path, u32* offset, bool* found) override;

  u32 GetParserType() override { return GetFileFormat(); }
  u32 GetFileFormat() override { return kTiffFileFormat; }
  u32 GetFileKind() override;
  Result DetermineFileKind() override;
  Result NotifyChange(u16 code, bool flag) override;
  Result SetFormatCode(u32 code) override;
  u32 GetByteOrder() override { return header_.order; }
  Result SetByteOrder(u32 order) override;

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;

  /// Both are exactly the bytes that Save, WriteAt and WriteTo would write.
  Result GetSize(u64* size) override;
  Result GetSize32(u32* size) override;
  /// A target is written from its position on, which stays. It is cut behind the file only when
  /// that position is 0.
  Result Save(CuxStream_i* target) override;
  Result WriteTo(CuxStream_i* target) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;
  Result GetSpareRoom(u64* spare) override;

 protected:
  explicit CuxTIFFParser(u32 file_kind) : Extended(file_kind) {}

  /// A new, attached CuxIFDBlockParser of the class that this root's IFDs have.
  virtual Ref<Block> CreateIfdParser() { return NewChild(ClassId::IFDBlockParser); }
  virtual Ref<CuxRootBlockParsePrivate_i> Clone() { return CloneAs(ClassId::TIFFParser); }

  /// Reads what Open needs of the source. When it fails, the root is left without one.
  virtual void Parse();

  // For a format with further children beside the IFDs and the trailer.
  virtual CuxBaseBlockParse_i* FindOtherChild(u32 key);
  virtual Result SetOtherChild(const PathStep& step, CuxPathBlockList_i* path, CuxVariant_i& value);
  virtual std::vector<std::u16string> ListChildren();

  // For a format with another layout of the body.
  /// An edit in place that would change other bytes as well counts as a change of size.
  virtual ChangeFlags BodyFlags();
  /// Enters the bytes that the parts of the body take.
  virtual void ClaimBody(ByteClaims& claims);
  /// Exactly the bytes of RebuildBody.
  virtual u64 RebuiltBodySize() { return ifds_.EndOfWrite(TiffHeader::kSize); }
  /// Writes the body but for the header, behind which the store stands, with offsets from `base`,
  /// where the header lies; returns IFD0's offset.
  virtual u32 RebuildBody(CuxStream_i& store, u64 base) { return ifds_.Write(store, base); }
  /// The zeros that the last RebuildBody left as room for later growth.
  virtual std::vector<Extent> RebuiltRoom() { return {}; }
  /// Whether the maker note of a rebuilt file points at the body's end, or else holds 0.
  virtual bool RebuildPointsAtTrailer() { return optional_data_.Live() != nullptr; }
  /// Whether a save may keep the layout of the body, given that it cannot write it in place.
  virtual bool CanKeepLayout() { return !byte_order_changed_; }
  /// Brings what points into the body from outside the directories up to date, in a save that keeps
  /// the layout, and adds such pointers to the switches of `order`: the head's offset of a
  /// directory of the chain. Only notes them while `staged` is null.
  virtual void RepointKept(CuxStream_i* staged, WriteOrder& order);
  /// Brings the tags that locate parts which a save in place or with the layout kept leaves where
  /// they are up to date, in `written`, where the structure starts at `start`.
  virtual void PatchKeptOffsets(CuxStream_i& /*written*/, u64 /*start*/) {}
  /// Whether the directories that such a save moves are reached from outside the chain too, so
  /// that the header's IFD0 offset must be the switch, written with that other pointer at once.
  virtual bool RepointsKept();

  /// Whether the head holds there the offset of a directory of the chain, and so follows it.
  virtual bool HeadLinksChain();
  /// That directory, or null when it is gone.
  virtual IfdChain::Ifd* HeadLinkedIfd();

  Result SetInIfd(const PathStep& step, CuxPathBlockList_i* path, CuxVariant_i& value);
  /// Where the source holds the body.
  Extent StoredBody();
  /// The length of the body but the trailer after a save that keeps the layout.
  u64 KeptLength() { return Measured().length; }
  /// From the header. A missing IFD gives ParseResultNotFound.
  Result GetRelativeOffsetOfAt(CuxPathBlockList_i* path, u32& offset, bool& found);

  IfdChain ifds_;
  TrailerHost optional_data_{*this};

 private:
  /// The whole structure with all its edits, ready to be copied.
  struct Draft {
    Ref<CuxStream_i> stream;
    Extent data;
    u32 ifd0_offset = 0;
    /// The room, from the header, that the draft leaves for later saves: what saves that kept the
    /// layout released, or what one that laid the structure out anew left empty on purpose.
    std::vector<Extent> room = {};
  };

  /// Where a write has put the structure, from the base.
  struct Written {
    Extent data;
    u32 ifd0_offset = 0;
    std::vector<Extent> room = {};
  };

  void Close() noexcept;
  /// Must follow whatever may have changed the body or the trailer.
  void NoteEdit() noexcept;
  /// Drops the answers kept below about the body, which an edit, another source or a save outdates.
  void ForgetKeptAnswers() noexcept;
  /// Where the source holds the structure, with its trailer.
  Extent StoredData() const;
  Ref<IfdChain::Ifd> NewIfd();
  u32 KindOfContent();

  template <class Request>
  Result OnChild(const PathStep& step, Request&& request);
  Result SetChild(const PathStep& step, CuxPathBlockList_i* path, CuxVariant_i& value);
  Ref<IfdChain::Ifd> CreateIfdFromValue(CuxVariant_i& value);

  /// How a save writes the body.
  enum class Layout { InPlace, Kept, Rebuilt };
  Layout ChosenLayout();
  /// Whether a save that grows the body keeps its layout.
  bool GrowthKeepsLayout();
  /// Whether values that an edit shrinks move as well, as the directories of a file of its own
  /// decide for themselves.
  bool MovesShrunkValues();
  /// Whether a save in place would write the body in more than one place.
  bool SpreadsInPlace();
  /// Whether a save in place would change bytes that belong to something else as well.
  bool EditsSharedBytes();
  /// What the parts take; `body_end` learns where the last but the trailer ends.
  ByteClaims Claims(ByteClaims::Save save = ByteClaims::Save::InPlace, u64* body_end = nullptr);
  /// Writes the body of such a save into `staged`, or only measures it, and returns its length and
  /// IFD0's offset. `order` learns which writes make the new body the file's.
  /// What a save that keeps the layout would write, and whether a pointer that it changes where it
  /// lies is also part of another value, which it would change as well.
  struct KeptMeasure {
    u64 length = 0;
    bool switch_shared = false;
    /// The zeros at the end that are room still.
    u64 tail_room = 0;
  };
  Written PlaceKept(StagedStream* staged, WriteOrder& order, KeptMeasure* measure = nullptr);
  const KeptMeasure& Measured();
  /// Whether a rebuild would lose what others read: bytes with data that nothing reaches, another
  /// maker's note, data that cannot be moved.
  bool RebuildLosesData();
  /// Zeros in `staged` the bytes of the body that only replaced parts took, as far as the data's
  /// new `end`, and notes them in `order` as the writes that come last. Returns them.
  std::vector<Extent> ZeroReleased(const ByteClaims& claims, u64 body_length, u64 end,
                                   StagedStream& staged, WriteOrder& order);
  Draft KeptDraft(StagedStream& staged, WriteOrder& order);
  bool StaysShared(Extent bytes);
  u64 SavedSize();
  Draft Rebuilt();
  /// Writes the whole structure at `start` of `store`, where the store stands.
  Draft RebuiltInto(Ref<CuxStream_i> store, u64 start);
  /// The same, with another maker's note wherever it lands.
  Draft WriteRebuilt(Ref<CuxStream_i> store, u64 start);
  /// Whether the structure lies in a JPEG, whose segment bounds it.
  bool IsInJpeg();
  /// The Exif directory of IFD0, when it holds another maker's note as bytes.
  CuxExifBlockParser* ExifWithForeignNote();
  /// Zeros that a rebuild puts in front of that note, so that it stays where its offsets lead:
  /// where what comes before it fits before it, and all still fits the JPEG segment. Else 0, and
  /// the note moves, as tag 0xEA1D records.
  u32 ForeignNoteGap();
  /// Runs `job`, which sizes or writes a rebuild, with that gap.
  template <class Job>
  auto WithForeignNoteInPlace(Job&& job);
  Draft Staged(StagedStream& staged);
  void WriteBodyInPlace(CuxStream_i& stream);
  void UpdateOptionalDataOffset(const Draft& draft, u64 offset);
  /// What the head of a file of its own holds at kRawIfdOffsetAt, where nothing else takes those
  /// bytes and IFD0 lies behind them; else 0.
  u32 HeadLink();
  /// The directory of the chain, removed or not, that the file held at `offset`, or null.
  IfdChain::Ifd* ChainIfdAt(u32 offset) const;
  /// Fails where the head holds the offset of another directory, which the save would move.
  void RequireHeadLinkKept(const ByteClaims& claims);

  /// A target of the client's is written only once the whole structure stands ready elsewhere; a
  /// host's work store, which it throws away if the write fails, may take a rebuild directly.
  enum class Target { Client, HostStore };
  void WriteAndRecord(CuxStream_i& target, u64 base, Target kind);
  void SaveOverSource();
  void CutOffSource();

  TiffHeader header_;
  /// The bytes that the structure takes in the source; 0 when it ends with the stream.
  u64 explicit_size_ = 0;
  bool byte_order_changed_ = false;
  /// The kind of a file of its own is that of its content as opened. Few clients ask for it, and
  /// the paths that tell it cost more than the rest of a small read, so it is worked out when one
  /// does, or before an edit.
  bool file_kind_due_ = false;
  /// The kind was worked out from the file, which another open replaces; a host's code stays.
  bool file_kind_read_ = false;
  /// What the chain reports, which each level of a save asks for. Every edit reaches the chain
  /// through this root, and forgets it.
  std::optional<ChangeFlags> chain_flags_;
  /// Takes a look at every record, and each level of a save asks for it.
  std::optional<bool> edits_shared_bytes_;
  /// Walks every entry, and each level of a save asks for it too.
  std::optional<bool> moves_shrunk_values_;
  std::optional<KeptMeasure> kept_measure_;
  std::optional<bool> rebuild_loses_data_;
  std::optional<u32> note_gap_;
  std::optional<bool> spreads_in_place_;
  std::optional<u32> head_link_;
  WriteRecords<Written> writes_;
  /// What saves of ours released since the structure was last laid out anew, or what that left
  /// empty on purpose: room again for what is new. Inside another file, which opens its TIFF data
  /// anew after a save, the root of that file keeps it for data of the same bytes.
  const std::vector<Extent>& Released();
  /// Tells the root of the file what `room` holds in the `length` bytes from `position` of
  /// `written`, where a write has put the structure.
  void NoteReleased(CuxStream_i& written, u64 position, u64 length, std::vector<Extent> room);

  std::vector<Extent> released_;
  /// Whether released_ holds what the root of the file knows, which is asked for once.
  bool released_known_ = false;
};

}  // namespace cux::tiff
