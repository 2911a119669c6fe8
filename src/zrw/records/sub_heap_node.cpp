/*
 * Passes path requests to the nested heap once the step's index is found to select the one heap
 * there is; any other index never reaches the heap.
 */
#include "zrw/records/sub_heap_node.h"

#include "paths/parsers/child_requests.h"

namespace cux::zrw {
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

// An index that selects no heap answers false here, where the three requests above give
// ParseResultOutOfRange.
bool SubHeapNode::ExistsAt(const PathStep& step) {
  return SelectsHeap(step) && ExistsIn(*heap_, step.Path());
}

}  // namespace cux::zrw
