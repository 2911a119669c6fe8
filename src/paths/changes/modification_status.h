/*
 * Declares the status node that parsers hand out and take back to describe changes, with children
 * that are reached by index or by kind and occurrence.
 */
#pragma once

#include <vector>

#include "paths/changes/change_flags.h"

namespace cux {

// A node's flags are independent of its children: setting them leaves the children alone, and
// adding a child does not raise them.
class CuxModificationStatus : public Component<CuxBaseModStatusPrivate_i> {
 public:
  CuxModificationStatus() = default;
  CuxModificationStatus(u32 kind, const ChangeFlags& flags) : kind_(kind), flags_(flags) {}

  u32 GetKind() override { return kind_; }
  Result SetKind(u32 kind) override;
  Result GetFlags(u8* modified, u8* size_changed, u8* removed) override;
  Result SetFlags(u8 modified, u8 size_changed, u8 removed) override;
  u32 GetChildCount() override { return static_cast<u32>(children_.size()); }
  Result GetChild(u32 index, Status** out) override;
  Result FindChild(u32 kind, i32 occurrence, Status** out) override;
  Result AddChild(Status* child) override;
  Result ClearChildren() override;

 private:
  u32 kind_ = 0;
  ChangeFlags flags_;
  // Kept in the order of adding, which both GetChild and FindChild follow.
  std::vector<Ref<Status>> children_;
};

}  // namespace cux
