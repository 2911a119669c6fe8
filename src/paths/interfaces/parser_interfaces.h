#pragma once

#include <optional>
#include <vector>

#include "cux/parser.h"
#include "runtime/types.h"

// How parsers drive one another. Like the public interfaces, these keep their slot order.

namespace cux {

/// What an edit did to a block, and below it to each sub-block. It carries the edit state of a
/// parser over to a copy of it.
struct CuxBaseModStatusPrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("3D72D4F1-8554-3142-B992-12ECDA1FC8E1");

  /// The key, tag or marker of the block.
  virtual u32 GetKind() = 0;
  virtual Result SetKind(u32 kind) = 0;
  /// Null pointers are skipped.
  virtual Result GetFlags(u8* modified, u8* size_changed, u8* removed) = 0;
  virtual Result SetFlags(u8 modified, u8 size_changed, u8 removed) = 0;
  virtual u32 GetChildCount() = 0;
  virtual Result GetChild(u32 index, CuxBaseModStatusPrivate_i** out) = 0;
  /// Counts the children of one kind from 0; a negative occurrence is the first.
  virtual Result FindChild(u32 kind, i32 occurrence, CuxBaseModStatusPrivate_i** out) = 0;
  virtual Result AddChild(CuxBaseModStatusPrivate_i* child) = 0;
  virtual Result ClearChildren() = 0;
};

/// The codes of NotifyChange.
enum ChangeNotice : u16 { kFileKindMayChange = 0, kMakerNoteChanged = 1 };
/// The value of NotifyValue by which a JPEG root learns that its multi-picture index changed.
constexpr u32 kMultiPictureChanged = 2;

/// Zeros that a save of ours released in TIFF data, with offsets from its header, and the data
/// that holds them: its length and FingerprintAt of all its bytes.
struct ReleasedRoom {
  u64 data_length = 0;
  /// Taken only where some room is known for data of this length, for it costs all the bytes.
  std::optional<u64> fingerprint;
  std::vector<Extent> runs;
  /// Set by a search without a fingerprint that found room for data of this length.
  bool fingerprint_wanted = false;
};

/// A parser as its children see it. Notices travel up to the root.
struct CuxBaseParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("A1FAD449-F571-A546-8888-23D6A1D6AC78");

  virtual Result NotifyChange(u16 code, bool flag) = 0;
  virtual Result NotifyValue(u32 value) = 0;
  /// Hosts open their trees anew after a save, and with them the TIFF data they hold. So the root
  /// of the file keeps what a save of ours released in such data, for the TIFF root that reads the
  /// same bytes next.
  virtual Result NoteReleasedRoom(const ReleasedRoom& room) = 0;
  /// Fills the runs of `room`, whose data it names, with what the root of the file knows of them;
  /// leaves them empty where it knows nothing.
  virtual Result FindReleasedRoom(ReleasedRoom* room) = 0;
};

/// Which write records to forget.
enum class Drop : u32 { Newest = 1, All = 2 };

/// What a path to a Long of the maker's note reads, as told by a root that can tell it without
/// opening the directories on the way. It answers only what reading the path would answer.
struct NoteLong {
  /// False where only reading the path can tell.
  bool known = false;
  /// The Long, where the path leads to a sole one; nothing where it leads to no Long at all.
  std::optional<u32> value;
};

struct CuxBaseBlockParsePrivate_i : CuxBaseBlockParse_i {
  using Extends = CuxBaseBlockParse_i;
  static constexpr GUID kIid = MakeGuid("C6CDBFB6-FF11-3B43-A56B-E1B00B161057");

  /// Reads the block from a stream that holds nothing else.
  virtual Result OpenStream(CuxStream_i* stream) = 0;
  virtual Result GetModificationStatus(CuxBaseModStatusPrivate_i** out) = 0;
  virtual Result SetModificationStatus(CuxBaseModStatusPrivate_i* status) = 0;
};

/// A block as its parent sees it. Offsets count from a base, such as a TIFF header's position.
struct CuxBaseMetaBlockParsePrivate_i : CuxBaseBlockParsePrivate_i {
  using Extends = CuxBaseBlockParsePrivate_i;
  static constexpr GUID kIid = MakeGuid("E6F5192A-FE89-4748-A6F9-D8E2595D5363");

  virtual Result GetSize32(u32* size) = 0;
  /// Binds the block to the `length` bytes at the stream's position.
  virtual Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) = 0;
  /// Writes the edits where the block lies, into its stream or one of the same layout.
  virtual Result WriteInPlace(CuxStream_i* stream) = 0;
  /// Writes the block at the stream's position, which advances, and records where that was.
  virtual Result WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) = 0;
  /// The n-th block of the chain that this one starts.
  virtual Result GetLinkedBlock(i32 n, CuxBaseMetaBlockParsePrivate_i** out) = 0;
  virtual Result SetMinimumLength(u32 length) = 0;
  virtual Result SetLinkedBlock(CuxBaseMetaBlockParsePrivate_i* next) = 0;
  /// After a save: the block now lies where it was last written, and counts as unchanged.
  virtual Result Rebase(CuxStream_i* stream, u64 base) = 0;
  /// Forgets writes that were only copies.
  virtual Result DropWriteRecords(Drop how) = 0;
  virtual Result IsRemoved(bool* removed) = 0;
  virtual Result SetByteOrder(u32 order) = 0;
  virtual Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) = 0;
  virtual Result SetFormatCode(u32 code) = 0;
  /// Adds no reference.
  virtual Result SetParent(CuxBaseParsePrivate_i* parent) = 0;
  /// A leaf takes no index, [0] or [*]; anything else gives ParseResultOutOfRange.
  virtual Result CheckLeafIndex(BlockInfo_i* block) = 0;
};

struct CuxRootBlockParsePrivate_i : CuxRootBlockParse_i {
  using Extends = CuxRootBlockParse_i;
  static constexpr GUID kIid = MakeGuid("43472921-3384-FB4D-87A1-346AC27E2AB6");

  /// Binds the root to the file that starts at the stream's position, and moves that position.
  virtual Result Open(CuxStream_i* stream, u64 base) = 0;
  virtual Result GetModificationStatus(CuxBaseModStatusPrivate_i** out) = 0;
  virtual Result SetModificationStatus(CuxBaseModStatusPrivate_i* status) = 0;
};

/// A root as a host sees it that carries the whole file inside its own data. The operations mean
/// what they do for a block.
struct CuxBaseFileBlockParsePrivate_i : CuxRootBlockParsePrivate_i {
  using Extends = CuxRootBlockParsePrivate_i;
  static constexpr GUID kIid = MakeGuid("0B79F2F7-E09C-614D-AF34-1F9B951CE14F");

  virtual Result GetSize32(u32* size) = 0;
  virtual Result WriteInPlace(CuxStream_i* stream) = 0;
  /// Writes the whole root at the target's position, with offsets from `base`. The target is a work
  /// store of the host's that shares no bytes with the root's source, and that the host throws away
  /// when the write fails: a root may build itself there directly.
  virtual Result WriteAt(CuxStream_i* target, u64 base) = 0;
  /// Tells the root, before Open, where its data ends.
  virtual Result SetSize32(u32 size) = 0;
  virtual Result Rebase(CuxStream_i* stream, u64 base) = 0;
  virtual Result DropWriteRecords(Drop how) = 0;
  virtual Result IsRemoved(bool* removed) = 0;
  virtual Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) = 0;
  virtual Result GetOffsetOfText(const char16_t* path, u32* offset, bool* found) = 0;
  virtual Result SetFormatCode(u32 code) = 0;
  virtual Result SetParent(CuxBaseParsePrivate_i* host) = 0;
  /// Creates a block and attaches it; `*out` is the caller's even when that fails.
  virtual Result CreateChildParser(const GUID& class_id, CuxBaseMetaBlockParsePrivate_i** out) = 0;
  /// Gives a block this root's file kind, and this root as its parent.
  virtual Result AttachChildParser(CuxBaseMetaBlockParsePrivate_i* child) = 0;
  virtual Result DetermineFileKind() = 0;
  /// Looks for the optional-data trailer, once.
  virtual Result OpenOptionalData() = 0;
  virtual Result CollectBlockIndexes(BlockInfo_i* block, u32* occurrence,
                                     std::vector<u32>* indexes) = 0;
  /// What GetValueAt of `path` would give, where that is a Long of the maker's note and the root
  /// can tell it from the records of the directories that nobody has opened. A failure is that
  /// which GetValueAt would give; `out` stays unknown wherever the root cannot tell.
  virtual Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) = 0;
  /// The same for a path text, with the macros of the file kind.
  virtual Result ReadNoteLong(const char16_t* path, NoteLong* out) = 0;
};

// Short names for the interfaces through which parsers hold one another.
using Block = CuxBaseMetaBlockParsePrivate_i;
using HostedRoot = CuxBaseFileBlockParsePrivate_i;
using Status = CuxBaseModStatusPrivate_i;

}  // namespace cux
