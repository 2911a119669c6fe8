/*
 * Lets a heap stand as a record inside another heap: path requests go on to it after a check of
 * the step's index, while changes and status are read from and applied to the heap itself, so the
 * node keeps no state of its own.
 */
#pragma once

#include "zrw/heap/image_prop_parser.h"
#include "zrw/records/record_node.h"

namespace cux::zrw {

/// A record that is a heap, to which it hands every request.
class SubHeapNode final : public RecordNode {
 public:
  explicit SubHeapNode(Ref<CuxImagePropBlockParser> heap) : heap_(std::move(heap)) {}

  Result GetValueAt(const PathStep& step, CuxVariant_i& out) override;
  Result SetValueAt(const PathStep& step, CuxVariant_i& value) override;
  Result GetChildNamesAt(const PathStep& step, CuxVariant_i& names) override;
  bool ExistsAt(const PathStep& step) override;
  void LoadAll() override { Check(heap_->LoadAll()); }

  bool IsChanged() const override { return FlagsOf(*heap_).modified; }
  bool IsRemoved() const override { return false; }
  Ref<Status> GetModificationStatus() const override { return StatusOf(*heap_); }
  void SetModificationStatus(Status& status) override { ApplyStatus(*heap_, &status); }

  void WriteChanges(CuxStream_i& stream, u64 position) const override {
    heap_->WriteChanges(stream, position);
  }
  void ForgetChanges() override { heap_->ForgetChanges(); }

 private:
  // Dereferenced with no test for null, so the constructor must be given a heap.
  Ref<CuxImagePropBlockParser> heap_;
};

}  // namespace cux::zrw
