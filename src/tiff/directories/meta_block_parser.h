#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"
#include "runtime/pod_array.h"
#include "tiff/directories/directory_interfaces.h"
#include "tiff/directories/stored_directories.h"
#include "tiff/layout/byte_claims.h"
#include "tiff/layout/kept_plan.h"
#include "tiff/writing/directory_writer.h"
#include "tiff/writing/value_area.h"

namespace cux::tiff {

/// What a nested directory counts for, beside its records, of what a structure may hold in memory.
constexpr u64 kHeldPerDirectory = 64;

/// The numbers of a SHORT or LONG value. Most such values that a save asks for are one or two
/// numbers, which need no allocation.
using SmallIntegers = uxContainer::pod_array<u32, 2>;

/// The numbers of a SHORT or LONG value that lies in its record; none for a value of another type.
SmallIntegers InlineIntegers(const IFDEntryRecord& record);

/// One TIFF directory, and through it the chain of those that follow. The records are read in one
/// go; each becomes an entry when its tag is first asked for.
///
/// Of the operations on a chain only WriteTo, the sizes and the modification status concern this
/// directory alone. Rebase cannot fail: it forgets every entry, and the saved file is read anew.
///
/// Each way of saving is a DirectoryWriter that the chain hands its directories to (WriteChain):
/// it asks a directory through the hooks below what to write, and each kind of directory says
/// there what it writes beside its entries.
class CuxMetaBlockParser : public Extended<CuxBlockParser, TiffDirectory_i> {
 public:
  /// The directory that `object` is a face of, or null. The caller keeps it alive.
  static CuxMetaBlockParser* From(CuxUnknown_i* object);

  ~CuxMetaBlockParser();

  /// Opens the whole chain; one that loops or leaves the data gives ParseResultBadFormat. A
  /// `length` other than 0 must hold the records; the values may lie anywhere in the stream.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  /// HostedRoot::ReadNoteLongAt for "exif/makernote/{tag}" below this directory, which tells it
  /// while nobody has opened the Exif directory.
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong& out);

  Result LoadAll() override;
  u32 GetByteOrder() override { return byte_order_; }
  /// Changes all or nothing; ParseResultNotImplemented when some data could not follow.
  Result SetByteOrder(u32 order) override;
  Result SetFormatCode(u32 code) override;
  Result SetParent(CuxBaseParsePrivate_i* parent) override;
  Result GetLinkedBlock(i32 n, Block** out) override;
  Result SetLinkedBlock(Block* next) override;
  Result IsRemoved(bool* removed) override;

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;

  /// The size of what WriteTo gives: the directory and its values, with offsets from its start.
  Result GetSize(u64* size) override;
  Result GetSize32(u32* size) override;
  Result WriteTo(CuxStream_i* target) override;
  Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;

  /// The body of Init, for the directory at `extent` of `source`.
  virtual void Open(const TiffSource& source, Extent extent);
  /// Tells a directory that was opened on what `original` wrote what those bytes do not say.
  virtual void TakeOriginFrom(Block& /*original*/) {}
  /// Tells a chain that was rebuilt and re-based where its TIFF data now ends, from the base.
  void SetDataSize(u64 size);
  /// Enters the bytes that the chain and everything below it take, and which of them are edited.
  void ClaimChain(ByteClaims& claims);
  /// Enters the bytes of this directory alone, which a save replaces.
  void ClaimReplaced(ByteClaims& claims) {
    if (claims.Covers(stream_.Get())) claims.Replacing([&] { ClaimOwn(claims); });
  }

  // A save that keeps the layout (see KeptPlan).
  /// Whether it writes this directory anew: because the directory, or something below it, has
  /// changed, because it lies in another stream, or because its chain asks for it (SetMoving).
  bool MovesIn(const KeptPlan& plan);
  /// Whether a link of this directory or one below it leads beyond the data, where a save may put
  /// what it appends, or other data that it locates runs on there.
  bool DanglesBelow();
  /// Whether a rebuild of the chain from here would lose what others read: data that it cannot
  /// move, or another maker's note, whose inner offsets count from the header.
  bool RebuildLosesData();
  /// Whether a value that shrinks moves as well: in a TIFF or ZR2 file, whose saves keep the
  /// layout, so that the room it had is free for later saves.
  bool MovesShrunkValues() const {
    return format_code_ == kFormatZr2 || FormatFamily(format_code_) == kFormatTiff;
  }
  /// Whether an edit of this directory, or of one below it or behind it, leaves a value shorter
  /// than the room that it had outside its record, where that room ends the data.
  bool LeavesRoomAtTheEnd();
  /// For a directory of a chain whose link, or whose follower, moves.
  void SetMoving(bool moving) { moving_ = moving; }
  bool Moving() const { return moving_; }
  /// Where the file holds the link, from the base, and what it says.
  u64 StoredLinkOffset() {
    EnsureDirectory();
    return LinkOffset();
  }
  u32 StoredNextOffset() {
    EnsureDirectory();
    return next_offset_;
  }

  /// The next directory of the chain, removed or not, or null. One that the file holds is made when
  /// it is first asked for, from its records as the stream then has them, as values are read: the
  /// open has checked them, so only a stream that changed meanwhile, or the memory, can fail then.
  CuxMetaBlockParser* Next() { return FollowerUnmade() ? MakeFollower() : next_.Get(); }
  /// The next directory that has been made, or null.
  CuxMetaBlockParser* MadeNext() const { return next_.Get(); }
  /// Whether the file holds a next directory that nobody has made yet.
  bool FollowerUnmade() const { return !next_ && follower_due_; }
  bool Removed() const { return flags_.removed; }
  u32 FormatCode() const { return format_code_; }
  ByteOrder Order() const { return byte_order_; }
  TiffSource Source() const { return {stream_.Get(), placement_.base, data_size_, stored_order_}; }
  /// Of the directory in Source().
  u64 Offset() const { return placement_.offset; }
  /// Where the newest write put the directory, or else Offset().
  u64 LatestOffset() const { return placement_.LatestOffset(); }
  /// The count, the records and the link, as the source holds them.
  Extent Records() const { return {Offset(), LinkOffset() + kLinkSize - Offset()}; }

  /// The entry of a tag, or null when there is none or it is removed.
  CuxIFDEntryNode* FindEntry(u16 tag);
  /// Whether the make that this directory holds, as it stands now, is the maker's, which makes the
  /// note of the Exif directory below it the maker's own. Fails where the make is no text.
  bool HoldsMakersMake();
  /// Makes an entry of every record, and so fails when one cannot be read.
  void LoadAllEntries();
  /// Fails likewise, but makes only the entries of nested blocks.
  void RequireSoundEntries();

  /// Counts bytes of the file that are now kept in memory. A file whose entries all point at the
  /// same data could ask for any amount, so beyond a few times its size that is a bad format.
  void Hold(u64 size);
  /// The same for bytes that could as well stay in the file. Returns whether there is room.
  bool HoldIfSpare(u64 size);

  /// Exactly the bytes that this directory takes in a rebuilt file, with its values and image data,
  /// when it starts at an even position.
  virtual u64 RebuiltSize();
  /// Likewise what WriteAt writes: every directory that is not removed, with the pad bytes between.
  u64 RebuiltChainSize();

  /// Hands `writer` each directory of the chain from this one, and links those that it writes.
  /// Returns the offset of the first that it writes, or 0.
  u32 WriteChain(DirectoryWriter& writer);

  // What the writers of a directory ask of it, and the parts of writing that its kind overrides.
  /// Of this directory alone.
  virtual ChangeFlags OwnFlags();
  virtual void DropOwnRecords(Drop how);
  /// Writes the RebuiltSize bytes of this directory.
  virtual void WriteOwn(const TiffTarget& target);
  /// Rewrites what changed where it lies.
  virtual void WriteOwnInPlace(const TiffTarget& target);
  /// The entries of a directory that a save keeping the layout writes anew.
  virtual EntryList KeptEntries(KeptPlan& /*plan*/) { return LiveEntries(); }
  /// Places what the directory locates besides its entries' values, after them.
  virtual void PlaceOwnData(KeptPlan& /*plan*/) {}
  /// Writes the records at the next even offset, with the link 0, and records that offset.
  void WriteDirectory(const TiffTarget& target, const EntryList& entries);
  /// Fills in the link of the directory last written.
  void PatchLink(CuxStream_i& stream, u32 next_offset) const;
  /// Whether the link leads on to a directory of the same kind. One that does not is never
  /// followed, and a save that keeps the layout carries it as the file has it.
  virtual bool IsChained() const { return true; }
  /// Whether the link, as the file has it, leads nowhere, or past the data, where a save may put
  /// what it appends.
  bool LinkDangles() const;
  /// The link as the file has it, once the directory is read.
  u32 NextOffset() const { return next_offset_; }

 protected:
  struct Slot {
    IFDEntryRecord record;
    std::unique_ptr<CuxIFDEntryNode> entry;  ///< Null until it is asked for.
  };

  /// A new object of the same class; see DirectoryClass.
  virtual Ref<CuxMetaBlockParser> CreateSiblingParser() const;
  /// The kind of the modification status.
  virtual u32 GetBlockTag() const { return 0; }
  /// An entry of the class that suits the tag, and so decides which tags are nested blocks.
  virtual std::unique_ptr<CuxIFDEntryNode> CreateEntryNode(u16 tag);
  /// Whether the entry that CreateEntryNode makes for `tag` opens an Exif, GPS or
  /// interoperability directory.
  virtual bool OpensDirectory(u16 tag) const;

  // Reading.
  /// `above` is ParentDirectory().
  void Bind(const TiffSource& source, Extent extent, const CuxMetaBlockParser* above);
  /// Reads the directory unless that is done.
  void EnsureDirectory();
  virtual void LoadDirectory();
  /// Reads the records and returns the link behind them, unless the data ends before it.
  std::optional<u32> ReadRecords();
  /// Fails unless the length given to Init, if any, holds the records.
  void ValidateDirectory() const;
  /// The record as the entry is to see it.
  virtual IFDEntryRecord Corrected(const IFDEntryRecord& record) const { return record; }
  /// The slots as far as they have been read.
  std::span<const Slot> AllSlots() const { return slots_; }
  /// The slots, by ascending tag, that are listed and written.
  virtual std::span<Slot> ListedSlots();
  /// The entry of a tag, removed or not, or null.
  CuxIFDEntryNode* LoadEntryByTag(u16 tag);
  /// FindEntry, but null also when the file holds no sound value for the tag.
  CuxIFDEntryNode* FindSoundEntry(u16 tag);
  /// The Integers() of FindSoundEntry(tag), or none without it. A value that lies in its record is
  /// read from there while nobody has made its entry, which would only answer the same.
  SmallIntegers SoundIntegers(u16 tag);
  /// Whether the record points at a directory that would lie past the data.
  bool PointsPastTheData(const IFDEntryRecord& record) const;
  /// The entry of the slot, removed or not; null for such a pointer, which cannot be read.
  CuxIFDEntryNode* SoundEntryOf(Slot& slot);
  /// The entry of a tag, which is added, without a value, when there is none.
  CuxIFDEntryNode& ProvideEntry(u16 tag);
  std::vector<std::u16string> ListEntryNames(u32 naming_context);
  /// The directory that holds this one's entry, or null.
  CuxMetaBlockParser* ParentDirectory() const;

  // What a chain-wide operation does with each directory.
  virtual void LoadOwn();
  virtual void ClaimOwn(ByteClaims& claims);
  /// Claims the directory that follows this one, which nobody has made, from its records alone,
  /// where they tell all that its parser would claim. False, having claimed nothing, where the
  /// parser must tell.
  virtual bool ClaimUnmadeFollower(ByteClaims& /*claims*/) { return false; }
  /// Whether a record points at data that the library carries through a save but does not open.
  virtual bool LeadsToUnopenedData(const IFDEntryRecord& record) const {
    return record.type == TiffFieldType::Ifd;
  }
  virtual void ForgetEntries() noexcept;
  /// Whether the directory or one below it locates data that a rebuild would leave behind.
  virtual bool HasUnmovableData();
  /// Whether data that this directory alone locates, besides its link, runs on beyond the data.
  virtual bool RunsPastTheData() { return false; }
  /// Whether it holds another maker's note.
  virtual bool HoldsForeignNote() { return false; }
  virtual bool CanChangeByteOrder();

  // Writing.
  /// The entries that are not removed, by ascending tag.
  EntryList LiveEntries();
  /// The entries of a rebuilt file, where an entry that depends on the layout has a stand-in.
  virtual EntryList RebuiltEntries() { return LiveEntries(); }
  /// The entries in the order of their values in a rebuilt file.
  virtual EntryList InValueOrder(EntryList entries) const { return entries; }
  /// The body of WriteTo, and its size.
  virtual void WriteStandalone(const TiffTarget& copy, const EntryList& entries);
  virtual u64 StandaloneSize();
  void ReportWrittenOffset(u32* written_offset) const;

  /// The order in which the file holds the directory; `byte_order_` is that of the next save.
  ByteOrder stored_order_ = kLittleEndian;
  /// As the file holds it.
  u32 next_offset_ = 0;

 private:
  /// An empty directory of this class, format and parent.
  Ref<CuxMetaBlockParser> NewSibling() const;
  Ref<CuxMetaBlockParser> Clone();
  Ref<CuxMemoryStream_i> StandaloneCopy();
  /// Fails for a directory that is already open above this one, or is nested too deeply; `above`
  /// is ParentDirectory().
  void CheckNesting(const CuxMetaBlockParser* above) const { CheckNestingOf(Offset(), above); }
  /// The same for a directory of this stream and base at `offset`.
  void CheckNestingOf(u64 offset, const CuxMetaBlockParser* above) const;
  /// Checks the directories that follow this one, whose parent is `above` as well, as opening each
  /// would, and returns what they hold of the data. Each is made when it is first asked for.
  u64 CheckFollowers(const CuxMetaBlockParser* above);
  /// Makes the follower that the check found, as opening it would have.
  CuxMetaBlockParser* MakeFollower();
  /// The directory at `offset`: its count, its records, and the link behind them unless the data
  /// ends before it. The records are a view of the stream's own memory, else of `room`. Fails
  /// with ParseResultBadFormat where the data does not hold the records.
  struct Frame {
    u16 count;
    ByteView records;
    std::optional<u32> link;
  };
  struct FrameRoom {
    /// Takes in all of most directories: 42 records.
    std::array<u8, DirectorySize(42)> head;
    Bytes whole;
  };
  Frame ReadFrame(u64 offset, FrameRoom& room) const;
  u64 MaxBytesHeld() const;
  u64 LinkOffset() const;
  void RebaseOwn(CuxStream_i& stream, u64 base) noexcept;
  /// Whether `test` holds for a directory of a chain that an entry points to.
  template <class Test>
  bool AnyDirectoryBelow(Test&& test) {
    for (Slot& slot : ListedSlots()) {
      // A directory that cannot be read has nothing below it to tell of.
      CuxIFDEntryNode* const entry = ReadableEntryOf(slot);
      if (!entry || entry->IsRemoved()) continue;
      for (auto* below = entry->ChildDirectory(); below; below = below->Next()) {
        if (test(*below)) return true;
      }
    }
    return false;
  }
  void SetDuplicatesAside();
  std::vector<Slot>::iterator SlotAtOrAfter(u16 tag);
  CuxIFDEntryNode& EntryOf(Slot& slot);
  /// Null where the file holds what cannot be read.
  CuxIFDEntryNode* ReadableEntryOf(Slot& slot);
  CuxIFDEntryNode& AddEntry(std::unique_ptr<CuxIFDEntryNode> entry);
  void ConvertRecordInPlace(const IFDEntryRecord& record, const TiffTarget& target);
  /// Claims what the directory that `record` points at took in the file.
  void ClaimStoredDirectory(const IFDEntryRecord& record, ByteClaims& claims);
  /// Opens the directories below this one that nobody has asked for yet, or, for a save in place,
  /// claims them from their records. Returns which of them it claimed so, a bit each.
  u32 ClaimDirectoriesBelow(ByteClaims& claims);
  /// The starts of this directory and of those it lies in, for UnreadDirectories.
  DirectoryStarts NestingStarts() const;
  /// HoldsMakersMake, but false where the make cannot be read as a text.
  bool HasMakersMake();

  /// By ascending tag. Of the records of one tag the first counts.
  std::vector<Slot> slots_;
  std::vector<IFDEntryRecord> duplicates_;
  Ref<CuxMetaBlockParser> next_;
  /// Whether the file holds a follower at `next_offset_`, checked but not yet made. It stays due
  /// when the chain is re-based, since no save that leaves it unmade moves it within the data.
  bool follower_due_ = false;
  /// One count for all the directories of a TIFF structure; null until one is read.
  std::shared_ptr<u64> bytes_held_;
  /// What the walks of a save have read of the directories below that nobody has opened.
  StoredDirectories stored_below_;
  /// Whether the make that the file holds is the maker's, once asked while nobody has made its
  /// entry: a save asks it for its walk and again for the note's offset tags. An entry, once made,
  /// tells instead, and the stored bytes stay what they are until the entries are forgotten.
  std::optional<bool> stored_make_is_makers_;
  u64 data_size_ = 0;
  u64 link_position_ = 0;  ///< In the stream last written to.
  u16 record_count_ = 0;
  bool has_link_ = false;
  bool entries_added_ = false;
  bool moving_ = false;
};

/// The base of a directory class `Self` that adds the interfaces `Faces` to the class `Base`. The
/// directories that follow one, and its clones, are of its own class.
template <class Self, class Base, class... Faces>
class DirectoryClass : public Extended<Base, Faces...> {
 protected:
  Ref<CuxMetaBlockParser> CreateSiblingParser() const override { return MakeObject<Self>(); }
};

}  // namespace cux::tiff
