#pragma once

#include "jpeg/markers.h"
#include "paths/changes/placement.h"

// Writing a segment at a stream's position. A payload that the length field cannot hold fails with
// ParseResultTooLarge.

namespace cux::jpeg {

/// A marker that has no length field behind it, or one whose payload brings its own.
void WriteMarker(CuxStream_i& target, u16 marker);

/// Marker and length field.
void WriteSegmentHeader(CuxStream_i& target, u16 marker, u64 payload_size);

/// Corrects the length field in front of the payload that starts at `payload_position`.
void PatchSegmentLength(CuxStream_i& target, u64 payload_position, u64 payload_size);

/// A whole segment, whose payload `write()` adds to the stream. `placement` records where the
/// payload went. A wrong `expected_size` costs a second write of the length field.
template <class Write>
void WriteSegment(CuxStream_i& target, u64 base, u16 marker, u64 expected_size,
                  Placement& placement, Write&& write) {
  WriteSegmentHeader(target, marker, expected_size);
  placement.Record(target, base, write);
  const Extent& payload = *placement.writes.Newest();
  if (payload.length != expected_size) {
    PatchSegmentLength(target, base + payload.offset, payload.length);
  }
}

}  // namespace cux::jpeg
