#pragma once

#include <functional>

#include "paths/changes/placement.h"
#include "paths/changes/status.h"

namespace cux {

/// The optional-data trailer of a file, as its root sees it: there or not, edited, replaced or
/// removed. Whatever needs the trailer first calls the root's OpenOptionalData, which must Probe.
class TrailerHost {
 public:
  explicit TrailerHost(HostedRoot& root) : root_(root) {}

  /// Looks for a trailer at the end of the `file` bytes of `source`, unless that has been done.
  /// Bytes that are no trailer are no failure, but a failed read or allocation is.
  /// `is_foreign` is given the offset in the file of one that is found, and may disown it.
  void Probe(CuxStream_i& source, Extent file, const std::function<bool(u64)>& is_foreign = {});

  /// After an open or a save over the source: the trailer is whatever the next probe finds.
  void Reset() noexcept;

  /// Null when there is none or it is removed.
  Block* Live();

  // The requests below "optionaldata"; the path stands behind that element.
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value);
  /// Creates a missing trailer. Where the path ends, the value is a whole trailer: an object or
  /// its bytes. A set that fails leaves the old trailer in its place.
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value);
  Result RemoveAt(CuxPathBlockList_i* path);
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names);
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists);
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found);

  // These three do not probe.
  ChangeFlags Flags() const;
  void SetFormatCode(u32 code);
  void DropWriteRecords(Drop how);

  void AddStatusTo(Status& root_status);
  void TakeStatusFrom(Status& root_status);

  /// How many bytes at the end of the source are the trailer, whatever has become of it since.
  u64 StoredLength();

  /// Brings the end of a staged copy of the source up to date, where the trailer starts at `start`.
  /// Only a trailer that has changed its size is written anew; a removed one is cut off.
  void WriteInPlace(CuxStream_i& staged, u64 start);
  /// How many bytes the trailer takes after WriteInPlace.
  u64 InPlaceSize();

  /// Writes a live trailer at the position of `store`, which advances, with offsets from `base`.
  /// Cut the store there: bytes behind a trailer hide it.
  void Append(CuxStream_i& store, u64 base);
  /// How many bytes Append writes.
  u64 AppendedSize();

 private:
  Ref<Block> NewTrailer() const;
  Ref<Block> TrailerFromValue(CuxVariant_i& value) const;
  bool MustBeRewritten() const;

  HostedRoot& root_;
  Ref<Block> trailer_;
  u64 stored_length_ = 0;
  bool probed_ = false;
  bool replaced_ = false;
};

}  // namespace cux
