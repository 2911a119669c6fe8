/*
 * Wraps the status interface, which answers with Result codes and output pointers, in functions
 * that return values. Failures go through Check, while a child that does not exist becomes a null
 * reference.
 */
#include "paths/changes/status.h"

#include "paths/changes/modification_status.h"

namespace cux {

Ref<Status> NewStatus(u32 kind, const ChangeFlags& flags) {
  return MakeObject<CuxModificationStatus>(kind, flags);
}

ChangeFlags StatusFlags(Status& status) {
  u8 modified = 0;
  u8 size_changed = 0;
  u8 removed = 0;
  Check(status.GetFlags(&modified, &size_changed, &removed));
  return {modified != 0, size_changed != 0, removed != 0};
}

ChangeFlags StatusFlags(Status& status, u32 kind) {
  Require(status.GetKind() == kind, ParseResultBadValueType);
  return StatusFlags(status);
}

Ref<Status> ChildStatus(Status& status, u32 index) {
  Ref<Status> child;
  // Testing the index first makes one past the end give null instead of a failed Check.
  if (index < status.GetChildCount()) Check(status.GetChild(index, child.Put()));
  return child;
}

Ref<Status> FindStatus(Status& status, u32 kind, u32 occurrence) {
  Ref<Status> child;
  const Result result = status.FindChild(kind, static_cast<i32>(occurrence), child.Put());
  // Only ParseResultNotFound counts as absence and leaves the reference null.
  if (result != ParseResultNotFound) Check(result);
  return child;
}

}  // namespace cux
