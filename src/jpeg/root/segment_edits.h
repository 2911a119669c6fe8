#pragma once

#include "jpeg/root/segment_list.h"

// The sets that a node cannot make by itself. The path stands behind the segment's element. A set
// that fails leaves the list as it was.

namespace cux::jpeg {

/// Sets a value in the segment that was found, or makes the value that segment's payload.
Result SetInSegment(SegmentList& segments, SegmentHit hit, CuxPathBlockList_i& path,
                    CuxVariant_i* value);

/// Adds the segment that was not found, with this first value.
Result CreateSegment(SegmentList& segments, SegmentAddress address, CuxPathBlockList_i& path,
                     CuxVariant_i* value);

}  // namespace cux::jpeg
