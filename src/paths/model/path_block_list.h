#pragma once

#include <memory>

#include "cux/path.h"
#include "runtime/object/component.h"

namespace cux {

/// The operations that fill a path list.
struct CuxPathBlockListInternal_i : CuxPathBlockList_i {
  using Extends = CuxPathBlockList_i;
  static constexpr GUID kIid = MakeGuid("FD6CED85-D8BF-CF41-8AAE-099FAE594018");

  /// Takes the element over, unless it fails.
  virtual Result AppendBlock(BlockInfo_i* block) = 0;
  /// A new element, the caller's until it is appended; null for an unknown kind or without memory.
  virtual BlockInfo_i* CreateBlockInfo(BlockKind kind) = 0;
  virtual Result CopyPathOptionsTo(CuxPathBlockListInternal_i* other) = 0;
  virtual Result SetPathText(const char16_t* text) = 0;
  virtual Result SetFormatCode(u32 code) = 0;
  /// A key keeps its first value. Key 0 is reserved.
  virtual Result SetPathOption(u32 key, u32 value) = 0;
  virtual Result RemovePathOption(u32 key) = 0;
  virtual Result ClearPathOptions() = 0;
};

/// The first face of a view.
struct CuxPathBlockSafeIterater_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("D647FE0D-AC66-4A42-9680-E5A912CACC07");

  /// Hands out the list that the view shows.
  virtual Result GetList(CuxPathBlockList_i** out) = 0;
  virtual Result CreateView(CuxPathBlockList_i** out) = 0;
};

/// A new, empty list.
Ref<CuxPathBlockListInternal_i> CreatePathBlockList();

/// The path of a parser itself: a list without elements. Parsers refuse a null list.
Ref<CuxPathBlockList_i> EmptyPath();

/// A parsed path that any number of requests read at once.
using SharedPath = std::shared_ptr<const struct PathContents>;

/// Moves what a list of CreatePathBlockList holds into a path to be shared; the list is left empty.
SharedPath ShareParsedPath(CuxPathBlockListInternal_i& list);

/// A list that reads `path`, with a cursor of its own. It cannot be changed.
Ref<CuxPathBlockList_i> CursorOver(SharedPath path);

/// The selectors of an item-list element; null for an element of another kind.
inline const MetaILstBlockInfo_i* SelectorsOf(BlockInfo_i& element) {
  return static_cast<const MetaILstBlockInfo_i*>(element.GetExtension(kItemListExtension));
}

}  // namespace cux
