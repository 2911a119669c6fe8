/*
 * Serves bytes from memory or from a range of a stream, whichever holds them; a set stream pointer
 * means the range.
 */
#include "jpeg/segments/stored_bytes.h"

#include "runtime/value/values.h"

namespace cux::jpeg {

ByteSpan StoredBytes::Load() {
  // The read is complete before the assignment lets go of the stream.
  if (stream_) *this = StoredBytes(Read());
  return bytes_;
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
    CopyRange(*stream_, range_.offset, range_.length, target);
  } else {
    WriteExact(target, bytes_);
  }
}

}  // namespace cux::jpeg
