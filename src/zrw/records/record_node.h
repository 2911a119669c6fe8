#pragma once

#include "paths/changes/status.h"
#include "paths/model/path_step.h"

namespace cux::zrw {

/// One record of a property heap: a value, or a further heap. It works on its part of the heap's
/// bytes, whose number never changes. Each request comes with the path's step for the record.
class RecordNode {
 public:
  RecordNode() = default;
  RecordNode(const RecordNode&) = delete;
  RecordNode& operator=(const RecordNode&) = delete;
  virtual ~RecordNode() = default;

  virtual Result GetValueAt(const PathStep& step, CuxVariant_i& out) = 0;
  virtual Result SetValueAt(const PathStep& step, CuxVariant_i& value) = 0;
  virtual Result GetChildNamesAt(const PathStep& step, CuxVariant_i& names) = 0;
  virtual bool ExistsAt(const PathStep& step) = 0;
  virtual void LoadAll() = 0;

  virtual bool IsChanged() const = 0;
  /// Only an applied status removes a record, and only from view.
  virtual bool IsRemoved() const = 0;
  virtual Ref<Status> GetModificationStatus() const = 0;
  virtual void SetModificationStatus(Status& status) = 0;

  /// Writes what has changed into a stream that has the record's value at `position`.
  virtual void WriteChanges(CuxStream_i& stream, u64 position) const = 0;
  /// After a save.
  virtual void ForgetChanges() = 0;
};

}  // namespace cux::zrw
