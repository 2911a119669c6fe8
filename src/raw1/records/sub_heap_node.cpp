#include "raw1/records/sub_heap_node.h"

namespace cux::heap {
namespace {

/// A heap is one element.
bool SelectsHeap(const PathStep& step) { return HasLeafIndex(step.Element()); }

}  // namespace

Result SubHeapNode::GetValueAt(const PathStep& step, CuxVariant_i& out) {
  return SelectsHeap(step) ? heap_->GetValueAt(step.Path(), &out) : ParseResultOutOfRange;
}

Result SubHeapNode::SetValueAt(const PathStep& step, CuxVariant_i& value) {
  return SelectsHeap(step) ? heap_->SetValueAt(step.Path(), &value) : ParseResultOutOfRange;
}

Result SubHeapNode::GetChildNamesAt(const PathStep& step, CuxVariant_i& names) {
  return SelectsHeap(step) ? heap_->GetChildNamesAt(step.Path(), &names) : ParseResultOutOfRange;
}

bool SubHeapNode::ExistsAt(const PathStep& step) {
  bool exists = false;
  if (SelectsHeap(step)) Check(heap_->ExistsAt(step.Path(), &exists));
  return exists;
}

}  // namespace cux::heap
