#pragma once

#include <span>

#include "cux/path.h"
#include "runtime/types.h"

namespace cux::movie {

enum class EditOperation { Set, Remove };

/// A box in and below which a movie may be edited. Each step means the first box of its type.
struct CuxEditablePropInfo {
  std::span<const u32> steps;
  bool allows_remove = true;
  /// Otherwise an element with an index other than 0 means another box.
  bool ignores_indexes = false;
};

using EditablePaths = std::span<const CuxEditablePropInfo>;

EditablePaths MovEditablePaths();
EditablePaths Mp4EditablePaths();

/// Whether one of `table` covers the path from its cursor on.
bool CheckEditable(EditablePaths table, CuxPathBlockList_i* path, EditOperation operation);

}  // namespace cux::movie
