#pragma once

#include <span>

#include "harness/editor.h"

// Where a reopened file may rightly differ from the tree that was saved.

namespace cux::fuzz {

/// Whether a save works this value out itself, as it does an offset or a padding.
bool IsUpToTheSave(std::u16string_view path);

/// Whether edits that took a tree from `before` to `after` change how other parts of the file are
/// read. The library lets a client do that, and the client answers for the outcome.
bool ChangesStructure(std::span<const Edit> edits, const Survey& before, const Survey& after);

}  // namespace cux::fuzz
