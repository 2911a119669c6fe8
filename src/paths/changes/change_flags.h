#pragma once

#include "paths/interfaces/parser_interfaces.h"
#include "runtime/object/component.h"

namespace cux {

/// What has happened to a block since it was read or saved.
struct ChangeFlags {
  bool modified = false;
  bool size_changed = false;
  bool removed = false;

  bool Any() const { return modified || size_changed || removed; }
  void MarkResized() { modified = size_changed = true; }
  void MarkRemoved() { modified = size_changed = removed = true; }

  ChangeFlags& operator|=(const ChangeFlags& other) {
    modified |= other.modified;
    size_changed |= other.size_changed;
    removed |= other.removed;
    return *this;
  }

  /// Answers GetModifiedFlags by assigning the outputs, all of which are required.
  void AssignTo(bool* is_modified, bool* is_size_changed, bool* is_removed) const {
    if (!is_modified || !is_size_changed || !is_removed) FailNullArgument();
    *is_modified = modified;
    *is_size_changed = size_changed;
    *is_removed = removed;
  }

  /// The same where a caller may leave out outputs.
  void AssignToGiven(bool* is_modified, bool* is_size_changed, bool* is_removed) const {
    if (is_modified) *is_modified = modified;
    if (is_size_changed) *is_size_changed = size_changed;
    if (is_removed) *is_removed = removed;
  }

  /// Answers GetModifiedFlags by setting outputs, never clearing or reading one.
  void RaiseIn(bool* is_modified, bool* is_size_changed, bool* is_removed) const {
    if (!is_modified || !is_size_changed || !is_removed) FailNullArgument();
    if (modified) *is_modified = true;
    if (size_changed) *is_size_changed = true;
    if (removed) *is_removed = true;
  }
};

// Questions to any parser or node that has the operation, as values.

template <class Parser>
ChangeFlags FlagsOf(Parser& parser) {
  ChangeFlags flags;
  Check(parser.GetModifiedFlags(&flags.modified, &flags.size_changed, &flags.removed));
  return flags;
}

/// Whether the block itself is removed; the flag of FlagsOf also tells of removals inside it.
template <class Parser>
bool WasRemoved(Parser& parser) {
  bool removed = false;
  Check(parser.IsRemoved(&removed));
  return removed;
}

template <class Parser>
u64 WrittenSizeOf(Parser& parser) {
  u64 size = 0;
  Check(parser.GetSize(&size));
  return size;
}

template <class Parser>
u32 WrittenSize32Of(Parser& parser) {
  u32 size = 0;
  Check(parser.GetSize32(&size));
  return size;
}

}  // namespace cux
