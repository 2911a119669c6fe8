#pragma once

#include <string>
#include <vector>

#include "jpeg/root/segment_list.h"

namespace cux::jpeg {

/// How the root lists its APP1 and APP2 segments.
enum class SharedAppNames {
  Once,        ///< "app1"
  PerSegment,  ///< "[0]app1", "[1]app1"
};

/// The path elements of the live segments, in file order.
std::vector<std::u16string> SegmentNames(SegmentList& segments, SharedAppNames style);

/// The children of all segments of APP1 or of APP2.
std::vector<std::u16string> ListAppSegmentChildNames(SegmentList& segments, u32 marker);

}  // namespace cux::jpeg
