#pragma once

#include "cux/variant.h"
#include "paths/changes/placement.h"

namespace cux::jpeg {

/// Opaque bytes that stay a range of their stream until they are loaded or replaced.
class StoredBytes {
 public:
  StoredBytes() = default;
  explicit StoredBytes(Bytes bytes) : bytes_(std::move(bytes)) {}
  StoredBytes(CuxStream_i& stream, Extent range) : stream_(&stream), range_(range) {}

  u64 Size() const { return stream_ ? range_.length : bytes_.size(); }
  bool IsLoaded() const { return !stream_; }

  /// Brings them into memory, where they may be changed.
  ByteSpan Load();
  /// Sets them as an array of Byte or Undefined.
  void Get(VariantType type, CuxVariant_i& out) const;
  /// Writes at the target's position.
  void WriteTo(CuxStream_i& target) const;

 private:
  Bytes Read() const { return ReadRange(*stream_, range_.offset, range_.length); }

  Ref<CuxStream_i> stream_;  ///< Null once the bytes are in memory.
  Extent range_;
  Bytes bytes_;
};

}  // namespace cux::jpeg
