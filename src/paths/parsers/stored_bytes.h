#pragma once

#include "cux/variant.h"
#include "paths/changes/placement.h"

namespace cux {

/// Opaque bytes that stay a range of their stream until they are loaded or replaced.
class StoredBytes {
 public:
  StoredBytes() = default;
  explicit StoredBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  /// `when_short` is the failure of each use of a range that the stream does not hold.
  StoredBytes(CuxStream_i& stream, Extent range, Result when_short = ParseResultBadData)
      : stream_(&stream), range_(range), when_short_(when_short) {}

  u64 Size() const { return stream_ ? range_.length : bytes_.size(); }
  bool IsLoaded() const { return !stream_; }

  /// Brings them into memory, where they may be changed.
  Bytes& Load();
  /// After a save: bytes that are not loaded now lie at `position` of `stream`.
  void Rebase(CuxStream_i& stream, u64 position);
  /// Sets them as an array of Byte or Undefined.
  void Get(VariantType type, CuxVariant_i& out) const;
  /// Writes at the target's position.
  void WriteTo(CuxStream_i& target) const;

 private:
  Bytes Read() const { return ReadRange(*stream_, range_.offset, range_.length, when_short_); }

  Ref<CuxStream_i> stream_;  ///< Null once the bytes are in memory.
  Extent range_;
  Result when_short_ = ParseResultBadData;
  Bytes bytes_;
};

}  // namespace cux
