#pragma once

#include "paths/changes/change_flags.h"

// Making and taking modification statuses.

namespace cux {

Ref<Status> NewStatus(u32 kind, const ChangeFlags& flags);

ChangeFlags StatusFlags(Status& status);

/// The flags of a status that must be of this kind, or else ParseResultBadValueType.
ChangeFlags StatusFlags(Status& status, u32 kind);

/// The child at `index`, or null.
Ref<Status> ChildStatus(Status& status, u32 index);

/// The child that is the `occurrence`-th of its kind, or null.
Ref<Status> FindStatus(Status& status, u32 kind, u32 occurrence = 0);

template <class Parser>
Ref<Status> StatusOf(Parser& parser) {
  Ref<Status> status;
  Check(parser.GetModificationStatus(status.Put()));
  return status;
}

/// Appends the status of `child`.
template <class Parser>
void AddStatusOf(Parser& child, Status& status) {
  Check(status.AddChild(StatusOf(child).Get()));
}

/// Hands `parser` a status, if there is one.
template <class Parser>
void ApplyStatus(Parser& parser, const Ref<Status>& status) {
  if (status) Check(parser.SetModificationStatus(status.Get()));
}

}  // namespace cux
