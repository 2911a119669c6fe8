#pragma once

#include "proof/edit.h"

namespace cux::test {

/// Edits of the fixture with this name that take other roads than its own: removals, whole blocks,
/// images, and values whose blocks have to be made first. Each stands alone.
Edits OtherEdits(const std::string& fixture);

}  // namespace cux::test
