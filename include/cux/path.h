#pragma once

#include <cstdint>

#include "cux/text.h"
#include "cux/unknown.h"

namespace cux {

/// The occurrence of an element written without a leading [n].
constexpr std::uint32_t kNoOccurrence = 0xFFFFFFFF;
/// The index [*], which is also what an element without indexes answers.
constexpr std::uint32_t kAllIndexes = 0xFFFFFFFF;
/// The path option ("@[2:1],/...") that forbids a set to create what is missing.
constexpr std::uint32_t kOptionExistingOnly = 2;

enum class BlockKind : std::uint32_t { Key = 1, Xmp = 2, Macro = 3, ItemList = 4 };

/// The argument of GetExtension that asks for MetaILstBlockInfo_i.
constexpr std::uint32_t kItemListExtension = 1;

enum class BlockValidity : std::int32_t {
  Unexpected = -2,
  OutOfMemory = -1,
  Valid = 0,
  NoName = 1,
  DuplicateIndex = 2,
  NoLanguage = 3,
  NoIndex = 4,
};

/// One element of a parsed path, owned by its list. Texts are never null and live as long as the
/// element. A setter that does not apply to the element's kind does nothing.
struct BlockInfo_i {
  virtual BlockKind GetKind() = 0;
  virtual std::uint32_t GetId() = 0;
  /// The indexes written behind the element, as in name[1][2].
  virtual std::uint32_t GetIndexCount() = 0;
  virtual std::uint32_t GetIndex(std::uint32_t i) = 0;
  /// The n of [n]name, or kNoOccurrence.
  virtual std::uint32_t GetOccurrence() = 0;
  /// The tag, marker or box type that the element stands for; of an XMP item, its number.
  virtual std::uint32_t GetKeyValue() = 0;
  /// The element as it was written.
  virtual const char16_t* GetName() = 0;
  /// An XMP property's name, or a macro's.
  virtual const char16_t* GetText1() = 0;
  /// An XMP property's prefix.
  virtual const char16_t* GetText2() = 0;
  /// An XMP item's language.
  virtual const char16_t* GetText3() = 0;
  virtual const void* GetExtension(std::uint32_t which) = 0;
  /// Deletes an element that no list owns.
  virtual void Destroy() = 0;
  virtual void SetId(std::uint32_t id) = 0;
  virtual void AddIndex(std::uint32_t index) = 0;
  virtual void SetOccurrence(std::uint32_t occurrence) = 0;
  virtual void SetKeyValue(std::uint32_t value) = 0;
  virtual void SetText1(const char16_t* text) = 0;
  virtual void SetText2(const char16_t* text) = 0;
  virtual void SetText3(const char16_t* text) = 0;
  virtual BlockValidity Validate() = 0;
  virtual void* GetExtensionMutable(std::uint32_t which) = 0;
  virtual void SetName(const char16_t* name) = 0;
  virtual ~BlockInfo_i() = default;
};

/// The selectors of a movie item-list element, as in ilst['key:title,lang:0'], ordered by key.
struct MetaILstBlockInfo_i {
  virtual bool HasSelectors() const = 0;
  /// The value under `key`, or null.
  virtual const char16_t* GetSelector(const char16_t* key) const = 0;
  /// Appends to the caller's lists; ResultFailed when there are no selectors.
  virtual Result GetSelectorKeys(CuxStringVector_i* keys) const = 0;
  virtual Result GetSelectors(CuxStringVector_i* keys, CuxStringVector_i* values) const = 0;
  virtual Result CreateStringVector(CuxStringVector_i** out) const = 0;
  /// A key that is present keeps its value and gives ResultFailed.
  virtual Result AddSelector(const char16_t* key, const char16_t* value) = 0;
  virtual Result AddSelectors(CuxStringVector_i* keys, CuxStringVector_i* values) = 0;

 protected:
  ~MetaILstBlockInfo_i() = default;
};

/// A parsed path: its elements, a cursor over them and the path's options.
struct CuxPathBlockList_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("4CB954ED-9F35-8445-AF63-7AC67AE192E9");

  // A view answers these five with ResultNotSupported.
  virtual Result Reserve(std::uint64_t count) = 0;
  virtual Result ShrinkToFit() = 0;
  virtual Result Clear() = 0;
  virtual Result CopyFrom(CuxPathBlockList_i* source) = 0;
  virtual Result Clone(CuxPathBlockList_i** out, bool empty) = 0;

  /// Hands out a read-only view of the list with a cursor of its own.
  virtual Result CreateView(CuxPathBlockList_i** out) = 0;
  virtual bool MoveFirst() = 0;
  virtual bool MoveEnd() = 0;
  /// The element at the cursor, which then advances; null at the end.
  virtual BlockInfo_i* Next() = 0;
  virtual BlockInfo_i* Current() = 0;
  /// Steps back and returns that element; null at the start.
  virtual BlockInfo_i* Prev() = 0;
  virtual std::uint64_t GetCount() = 0;
  virtual bool IsNotEmpty() = 0;
  /// False for an empty list and beyond the end; a view cannot move to the end either.
  virtual bool MoveTo(std::uint64_t index) = 0;
  virtual std::uint64_t GetCurrentIndex() = 0;
  virtual BlockInfo_i* GetAt(std::uint64_t index) = 0;
  /// A coarse number for the kind of metadata that the path leads to.
  virtual std::uint32_t GetCategory() = 0;
  /// An option's value, or ResultPathNoEntry. Key 0 gives the number of options.
  virtual Result GetPathOption(std::uint32_t key, std::uint32_t* value) = 0;
  virtual const char16_t* GetPathText() = 0;
  virtual std::uint32_t GetFormatCode() = 0;
};

}  // namespace cux
