#pragma once

#include <optional>

#include "paths/changes/change_flags.h"

// The out arguments that nodes, parsers and roots have in common.

namespace cux::movie {

/// Answers GetModifiedFlags, whose outputs are all optional here.
inline void AnswerFlags(const ChangeFlags& flags, bool* modified, bool* size_changed,
                        bool* removed) {
  if (modified) *modified = flags.modified;
  if (size_changed) *size_changed = flags.size_changed;
  if (removed) *removed = flags.removed;
}

/// Answers GetOffsetOf, which has room for the low 32 bits only.
inline void AnswerOffset(std::optional<u64> position, u32* offset, bool* found) {
  Required(offset) = static_cast<u32>(position.value_or(0));
  Required(found) = position.has_value();
}

}  // namespace cux::movie
