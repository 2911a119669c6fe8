/*
 * Serves opaque bytes from a stream range or from memory, where a null stream marks the second
 * state and loading moves from the first to the second.
 */
#include "paths/parsers/stored_bytes.h"

#include "runtime/value/values.h"

namespace cux {

Bytes& StoredBytes::Load() {
  // The read finishes before the assignment, so a failed one leaves the range as it was.
  if (stream_) *this = StoredBytes(Read());
  return bytes_;
}

void StoredBytes::Rebase(CuxStream_i& stream, u64 position) {
  // Loaded bytes no longer depend on a stream, so a save does not move them.
  if (IsLoaded()) return;
  stream_ = &stream;
  range_.offset = position;
}

void StoredBytes::Get(VariantType type, CuxVariant_i& out) const {
  if (stream_) {
    DecodeArray(type, Read(), kBigEndian, out);
  } else {
    DecodeArray(type, bytes_, kBigEndian, out);
  }
}

void StoredBytes::WriteTo(CuxStream_i& target) const {
  if (stream_) {
    CopyRange(*stream_, range_.offset, range_.length, target, when_short_);
  } else {
    WriteExact(target, bytes_);
  }
}

}  // namespace cux
