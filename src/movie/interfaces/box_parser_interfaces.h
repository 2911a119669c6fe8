#pragma once

#include <vector>

#include "paths/interfaces/parser_interfaces.h"

// The interfaces of the parsers of a box's payload. They keep their slot order.

namespace cux::movie {

/// The bit of the padding flags by which a list pays for its changes itself and takes new boxes.
constexpr u32 kPaddingResizable = 1;

/// The position that a search answers when it finds nothing.
constexpr u32 kNoPosition = 0xFFFFFFFF;

/// The payload of a container box as the box's node sees it.
struct CuxBaseAtomBlockParsePrivate_i : CuxBaseBlockParsePrivate_i {
  using Extends = CuxBaseBlockParsePrivate_i;
  static constexpr GUID kIid = MakeGuid("A4B518DC-32AA-A749-8C47-75302128B4D4");

  /// Reads the payload at the stream's position.
  virtual Result Init(CuxStream_i* stream, u32 box_type, u64 payload_size) = 0;
  /// Writes the edits where the payload lies; its size must not have changed.
  virtual Result WriteInPlace(CuxStream_i* stream) = 0;
  /// Writes the payload at the target's position, which advances, and records that plus `base`.
  virtual Result WriteAt(CuxStream_i* target, u64 base) = 0;
  /// After a save: the payload now lies where it was last written, and counts as unchanged.
  virtual Result Rebase(CuxStream_i* stream) = 0;
  virtual Result DropWriteRecords(Drop how) = 0;
  virtual Result IsRemoved(bool* removed) = 0;
  /// Where the payload of the box at `path` starts.
  virtual Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) = 0;
  virtual Result SetFormatCode(u32 code) = 0;
  /// Adds no reference.
  virtual Result SetParent(CuxBaseParsePrivate_i* parent) = 0;
  virtual Result SetPaddingFlags(u32 flags) = 0;
  virtual u32 GetPaddingFlags() = 0;
};

struct CuxBaseAtomKeysBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("32F29E98-07FD-0249-B731-171531AF798B");

  /// The position of the key with this text, or else of the first that starts with it.
  virtual Result FindKeyIndex(const char16_t* key, u32* position) = 0;
  virtual Result GetKeyCount(u32* count) = 0;
};

struct CuxBaseAtomLocaleTableParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("A5016ABF-D235-FD4D-8F4C-14B2D99CB82A");

  /// The codes of an entry, counted from 1, as a Short array. No such entry leaves `codes` alone.
  virtual Result GetCode(u32 number, CuxVariant_i* codes) = 0;
};

using LocaleTable = CuxBaseAtomLocaleTableParsePrivate_i;

/// An item's position counts the items that are not removed, unless an operation says otherwise.
struct CuxBaseAtomItemListParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("B4388404-4D87-FE46-AC17-0D4C6E8B537D");

  virtual Result InitWithLocale(CuxStream_i* stream, u32 box_type, u64 payload_size,
                                LocaleTable* countries, LocaleTable* languages) = 0;
  /// The position of the item that belongs to the key at `key_position`.
  virtual Result FindItemPosition(u32 key_position, u32* position) = 0;
  /// Which of an item's values suit a locale. A null text is no condition.
  virtual Result FindData(u32 position, const char16_t* country, const char16_t* language,
                          std::vector<u32>* found) = 0;
  /// These two count removed items as well.
  virtual Result IsItemRemoved(u32 position, bool* removed) = 0;
  virtual Result GetItemCount(u32* count) = 0;
  /// Keeps the items with their keys after the key at `key_position` has gone.
  virtual Result DecrementItemIndexesAbove(u32 key_position) = 0;
  virtual Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) = 0;
};

}  // namespace cux::movie
