#pragma once

#include <memory>

#include "cux/path.h"
#include "runtime/types.h"

namespace cux {

/// A new, empty element; null for an unknown kind.
std::unique_ptr<BlockInfo_i> NewBlockInfo(BlockKind kind);

std::unique_ptr<BlockInfo_i> CopyOfBlockInfo(BlockInfo_i& original);

/// The kind of element that stands for an element id.
BlockKind KindOfElement(u32 id);

/// SetName for a text that does not end in a NUL, on an element made by NewBlockInfo.
void NameBlockInfo(BlockInfo_i& element, std::u16string_view name);

}  // namespace cux
