#pragma once

#include "movie/interfaces/box_parser_interfaces.h"

// The interfaces of the nodes that stand for boxes. They keep their slot order.

namespace cux::movie {

/// One box. A path stands behind the box's own element, and `indexes` are that element's.
struct CuxBaseAtomNodePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("D0138BE1-7D1F-A043-85C4-797CA4602BB7");

  virtual Result InitNew(u32 type) = 0;
  /// Binds the node to a box; the stream stands behind the 32-bit size and the type.
  virtual Result Init(u32 size_field, u32 type, CuxStream_i* stream) = 0;
  virtual Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value, const u32* indexes,
                            u32 count) = 0;
  virtual Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value, const u32* indexes,
                            u32 count) = 0;
  virtual Result RemoveAt(CuxPathBlockList_i* path, const u32* indexes, u32 count) = 0;
  virtual Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names, const u32* indexes,
                                 u32 count) = 0;
  virtual Result ExistsAt(CuxPathBlockList_i* path, bool* exists, const u32* indexes,
                          u32 count) = 0;
  virtual Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) = 0;
  virtual Result LoadAll() = 0;
  virtual Result GetPayloadSize(u64* size) = 0;
  /// Header and payload.
  virtual Result GetSize(u64* size) = 0;
  // From here on the operations mean what they do for a payload's parser.
  virtual Result WriteTo(CuxStream_i* target) = 0;
  virtual Result WriteInPlace(CuxStream_i* stream) = 0;
  virtual Result WriteAt(CuxStream_i* target, u64 base) = 0;
  virtual Result Rebase(CuxStream_i* stream) = 0;
  virtual Result DropWriteRecords(Drop how) = 0;
  virtual Result IsRemoved(bool* removed) = 0;
  virtual Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) = 0;
  virtual Result GetModificationStatus(Status** out) = 0;
  virtual Result SetModificationStatus(Status* status) = 0;
  virtual Result SetFormatCode(u32 code) = 0;
  virtual Result SetParent(CuxBaseParsePrivate_i* parent) = 0;
  /// Adds no reference; null for a leaf.
  virtual CuxBaseAtomBlockParsePrivate_i* GetChildParser() = 0;
  virtual Result Clone(CuxUnknown_i** out) = 0;
};

/// Padding. Its size is that of the whole box.
struct CuxBaseAtomFreeNodePrivate_i : CuxBaseAtomNodePrivate_i {
  using Extends = CuxBaseAtomNodePrivate_i;
  static constexpr GUID kIid = MakeGuid("A6806015-BEB0-E44D-BA46-6D5BD62104C9");

  virtual Result SetSize(u64 size) = 0;
  virtual Result SetFlags(u32 flags) = 0;
  virtual u32 GetFlags() = 0;
  /// These two do nothing without kPaddingResizable.
  virtual Result Grow(u64 count) = 0;
  virtual Result Shrink(u64 count) = 0;
  /// Whether the padding can pay for a growth, which may be negative.
  virtual bool CanHold(i64 growth) = 0;
};

struct CuxBaseAtomMdtaNodePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("3FDC8377-FFA1-8547-BDEB-DBA8BD72410E");

  virtual Result GetKey(CuxVariant_i* text) = 0;
};

/// A node whose values refer to the country and language tables, either of which may be null.
struct CuxBaseAtomItemListBlockNodePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("6677D150-D98F-E543-A936-7250867FFD19");

  virtual Result InitWithLocale(u32 size_field, u32 type, CuxStream_i* stream,
                                LocaleTable* countries, LocaleTable* languages) = 0;
  virtual Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) = 0;
};

struct CuxBaseAtomItemListDataNodePrivate_i : CuxBaseAtomItemListBlockNodePrivate_i {
  using Extends = CuxBaseAtomItemListBlockNodePrivate_i;
  static constexpr GUID kIid = MakeGuid("6DDC596D-2967-924E-B999-8CA11174DED2");

  /// A new box, still empty, of the data type that suits `value`.
  virtual Result InitNew(u32 type, CuxVariant_i* value, LocaleTable* countries,
                         LocaleTable* languages) = 0;
  /// A null text leaves its half of the locale alone.
  virtual Result SetCountryLanguage(const char16_t* country, const char16_t* language) = 0;
  virtual Result MatchCountry(const char16_t* selector, bool* matches) = 0;
  virtual Result MatchLanguage(const char16_t* selector, bool* matches) = 0;
};

/// An item, whose box type is the number of its key. Its own operations take the place of Init,
/// GetSize and WriteTo.
struct CuxBaseAtomItemListStructureNodePrivate_i : CuxBaseAtomNodePrivate_i {
  using Extends = CuxBaseAtomNodePrivate_i;
  static constexpr GUID kIid = MakeGuid("F224C74A-DB20-2D4B-B706-8D56EABBEFB2");

  /// Reads the item whose header is at the stream's position.
  virtual Result ParseItem(CuxStream_i* stream, LocaleTable* countries, LocaleTable* languages) = 0;
  virtual Result ParseItemNoLocale(CuxStream_i* stream) = 0;
  virtual Result WriteItemTo(CuxStream_i* target) = 0;
  virtual Result GetItemSize(u64* size) = 0;
  virtual Result GetItemIndex(u32* key_index) = 0;
  virtual Result SetItemIndex(u32 key_index) = 0;
  virtual Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) = 0;
  virtual Result FindData(const char16_t* country, const char16_t* language,
                          std::vector<u32>* found) = 0;
};

}  // namespace cux::movie
