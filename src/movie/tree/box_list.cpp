/*
 * Keeps the boxes of one level in order and finds them by position or by type and occurrence.
 * Removed boxes stay in the list, where lookups, names, sizes and writes pass over them, while
 * statuses and change flags still take them in. The index by_type_ is built on demand for long
 * lists and cleared whenever a box is added.
 */
#include "movie/tree/box_list.h"

#include <algorithm>

#include "paths/vocabulary/element_names.h"

namespace cux::movie {
namespace {

/// Walking so few boxes is faster than indexing them.
constexpr std::size_t kShortList = 32;

}  // namespace

void BoxList::Append(Ref<BoxNode> node) {
  // The index would lack the new box, and an insertion can also shift the occurrences of its type.
  by_type_.clear();
  nodes_.push_back(std::move(node));
}

void BoxList::Insert(std::size_t position, Ref<BoxNode> node) {
  by_type_.clear();
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
}

Result BoxList::Attach(Ref<BoxNode> node, CuxStream_i& stream, const BoxHeader& header) {
  const Result result = node->Attach(stream, header);
  // A box that fails to attach is not added. The result goes back to the caller, where it can end
  // a walk over the boxes.
  if (Succeeded(result)) Append(std::move(node));
  return result;
}

u32 BoxList::Count() const {
  return Narrow<u32>(std::ranges::count_if(nodes_, [](auto& node) { return !node->Removed(); }));
}

const BoxList::NodesByType& BoxList::ByType() const {
  // Empty means not built. The map is filled aside and moved in when complete, so a failure
  // halfway leaves no partial index.
  if (by_type_.empty()) {
    NodesByType by_type;
    for (const Ref<BoxNode>& node : nodes_) by_type[node->Type()].push_back(node.Get());
    by_type_ = std::move(by_type);
  }
  return by_type_;
}

BoxNode* BoxList::At(u32 position) const {
  // This shortcut does not look at Removed(), so as_stored_ may hold only while no box is removed.
  if (as_stored_) return position < nodes_.size() ? nodes_[position].Get() : nullptr;
  for (const Ref<BoxNode>& node : nodes_) {
    // Only boxes that are present count down: of A, removed B and C, position 1 is C.
    if (!node->Removed() && position-- == 0) return node.Get();
  }
  return nullptr;
}

BoxNode* BoxList::Find(u32 type, u32 occurrence) const {
  if (as_stored_ && nodes_.size() > kShortList) {
    const auto found = ByType().find(type);
    const bool exists = found != by_type_.end() && occurrence < found->second.size();
    return exists ? found->second[occurrence] : nullptr;
  }
  for (const Ref<BoxNode>& node : nodes_) {
    // The order of the tests matters: the count goes down only for a present box of the right
    // type.
    if (node->Type() == type && !node->Removed() && occurrence-- == 0) return node.Get();
  }
  return nullptr;
}

std::vector<std::u16string> BoxList::Names() const {
  std::vector<std::u16string> names;
  std::map<u32, u32> seen;
  for (const Ref<BoxNode>& node : nodes_) {
    if (node->Removed()) continue;
    const u32 type = node->Type();
    // Counts present boxes only, as Find does, so a listed name leads back to its box.
    names.push_back(WithOccurrence(seen[type]++, GetElementName(type, ElementId::None)));
  }
  return names;
}

void BoxList::Load() const {
  for (const Ref<BoxNode>& node : nodes_) {
    if (!node->Removed()) node->Load();
  }
}

ChangeFlags BoxList::Flags() const {
  ChangeFlags flags;
  for (const Ref<BoxNode>& node : nodes_) {
    if (node->Changed()) flags |= node->Flags();
  }
  return flags;
}

bool BoxList::Changed() const {
  return std::ranges::any_of(nodes_, [](auto& node) { return node->Changed(); });
}

void BoxList::AddStatusesTo(Status& status) const {
  for (const Ref<BoxNode>& node : nodes_) Check(status.AddChild(node->MakeStatus().Get()));
}

void BoxList::TakeStatuses(Status& status) {
  ExpectEdits();
  std::map<u32, u32> seen;
  for (const Ref<BoxNode>& node : nodes_) {
    // Counts removed boxes too, because AddStatusesTo adds a status for each box. Skipping them
    // would give later boxes of the type the wrong status.
    const Ref<Status> own = FindStatus(status, node->Type(), seen[node->Type()]++);
    if (own) node->TakeStatus(*own);
  }
}

u64 BoxList::Size() const {
  u64 size = 0;
  for (const Ref<BoxNode>& node : nodes_) {
    // Passes over the same boxes as Write, so the sum can serve as the size of what will be
    // written.
    if (!node->Removed()) size += node->Size();
  }
  return size;
}

bool BoxList::KeepsLayout() const {
  // True for an empty list. A single box that cannot keep its place rules out patching.
  return std::ranges::all_of(nodes_, [](auto& node) { return node->KeepsPlace(); });
}

void BoxList::Write(const Sink& sink) const {
  for (const Ref<BoxNode>& node : nodes_) {
    if (!node->Removed()) node->Write(sink);
  }
}

void BoxList::Patch(CuxStream_i& stream) const {
  for (const Ref<BoxNode>& node : nodes_) {
    // Unchanged boxes are left alone, since their stored bytes already stand in the stream.
    if (node->Changed()) node->Patch(stream);
  }
}

void BoxList::Forget(Drop how) const {
  for (const Ref<BoxNode>& node : nodes_) node->Forget(how);
}

}  // namespace cux::movie
