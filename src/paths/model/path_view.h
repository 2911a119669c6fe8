#pragma once

#include "cux/path.h"

namespace cux {

/// Hands out a read-only view of `list`, which it keeps alive, with a cursor of its own.
Result CreatePathBlockListWrapper(CuxPathBlockList_i& list, CuxPathBlockList_i** out);

}  // namespace cux
