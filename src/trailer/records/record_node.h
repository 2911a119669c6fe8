#pragma once

#include <optional>

#include "paths/changes/placement.h"
#include "paths/changes/status.h"
#include "paths/parsers/stored_bytes.h"

namespace cux::trailer {

/// What a path asks of one record.
struct RecordRequest {
  bool GoesBelow() const { return path->Current() != nullptr; }

  CuxPathBlockList_i* path;  ///< Its cursor stands behind the record's element.
  std::vector<u32> indexes;  ///< None for [*].
};

/// A record of the trailer or of an app-data block: bytes that stay in the file until they are
/// needed, and that a path reads, sets and removes whole or by index. The placement is the area
/// that the data has in the file, without the record's header.
class RecordNode {
 public:
  /// A new record is empty.
  explicit RecordNode(u32 id) : id_(id) {}
  RecordNode(const RecordNode&) = delete;
  RecordNode& operator=(const RecordNode&) = delete;
  virtual ~RecordNode() = default;

  bool IsRemoved() const { return flags_.removed; }

  /// The first set of a new record.
  virtual Result InitFromValue(const RecordRequest& request, CuxVariant_i& value) {
    return SetValueAt(request, value);
  }

  // Only SetValueAt is asked of a removed record, which it revives.
  virtual Result GetValueAt(const RecordRequest& request, CuxVariant_i& out) = 0;
  virtual Result SetValueAt(const RecordRequest& request, CuxVariant_i& value);
  virtual Result RemoveAt(const RecordRequest& request);
  virtual Result GetChildNamesAt(const RecordRequest& request, CuxVariant_i& names);
  virtual bool ExistsAt(const RecordRequest& request);
  virtual std::optional<u64> GetOffsetOf(CuxPathBlockList_i* path);

  virtual ChangeFlags Flags() const { return flags_; }
  virtual Ref<Status> GetModificationStatus() const { return NewStatus(id_, flags_); }
  virtual void SetModificationStatus(Status& status) { flags_ |= StatusFlags(status, id_); }

  virtual void LoadAll() { Data(); }
  /// The bytes that a write takes, header included.
  virtual u64 RecordSize() const = 0;
  /// Writes header and data at the target's position. With a base, where that was is recorded.
  virtual void Write(CuxStream_i& target, std::optional<u64> base) = 0;
  /// Writes a modified record, whose size has not changed, where it lies.
  virtual void WriteInPlace(CuxStream_i& stream) = 0;
  virtual void Rebase(CuxStream_i* stream, u64 base);
  virtual void DropWriteRecords(Drop how) { placement_.writes.Forget(how); }

 protected:
  /// The data is the first `size` bytes of `area`, whose offset counts from `base`.
  void Bind(CuxStream_i& source, u64 base, Extent area, u32 size);

  u64 DataSize() const { return data_.Size(); }
  Bytes& Data() { return data_.Load(); }
  /// One index gives a Byte, several an array of them.
  void GetElements(const std::vector<u32>& indexes, CuxVariant_i& out);
  /// Writes the data and zeros behind it, `area_size` bytes in all.
  void WriteArea(CuxStream_i& target, u64 area_size, std::optional<u64> base);

  /// Sets the size-changed flag after the data was replaced.
  virtual void OnReplaced() = 0;
  virtual void RemoveBytes(const std::vector<u32>& indexes);

  const u32 id_;
  ChangeFlags flags_;
  Placement placement_;

 private:
  void SetBytes(const std::vector<u32>& indexes, CuxVariant_i& value);

  StoredBytes data_;
};

}  // namespace cux::trailer
