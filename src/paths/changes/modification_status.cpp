/*
 * Implements a tree node that reports changes: a kind, three flags and an ordered list of counted
 * child references. Flags cross the interface as bytes and are kept as bools.
 */
#include "paths/changes/modification_status.h"

namespace cux {
namespace {

Result HandOut(Status& status, Status** out) {
  return status.QueryInterface(Status::kIid, reinterpret_cast<void**>(out));
}

}  // namespace

Result CuxModificationStatus::SetKind(u32 kind) {
  kind_ = kind;
  return ResultOk;
}

// A null output is skipped, so a caller can ask for a single flag.
Result CuxModificationStatus::GetFlags(u8* modified, u8* size_changed, u8* removed) {
  if (modified) *modified = flags_.modified;
  if (size_changed) *size_changed = flags_.size_changed;
  if (removed) *removed = flags_.removed;
  return ResultOk;
}

Result CuxModificationStatus::SetFlags(u8 modified, u8 size_changed, u8 removed) {
  flags_ = {modified != 0, size_changed != 0, removed != 0};
  return ResultOk;
}

Result CuxModificationStatus::GetChild(u32 index, Status** out) {
  return index < children_.size() ? HandOut(*children_[index], out) : ParseResultOutOfRange;
}

// Occurrences count from zero within one kind. With children of kinds 5, 7, 5, asking for kind 5
// and occurrence 1 passes the first child, lowers the count to 0 and returns the third.
Result CuxModificationStatus::FindChild(u32 kind, i32 occurrence, Status** out) {
  for (const Ref<Status>& child : children_) {
    if (child->GetKind() != kind) continue;
    if (occurrence <= 0) return HandOut(*child, out);
    --occurrence;
  }
  return ParseResultNotFound;
}

Result CuxModificationStatus::AddChild(Status* child) {
  // Growing the vector can throw, so the append runs inside the boundary, which yields the Result.
  return ParserBoundary([&] { children_.emplace_back(&Required(child)); });
}

Result CuxModificationStatus::ClearChildren() {
  children_.clear();
  return ResultOk;
}

}  // namespace cux
