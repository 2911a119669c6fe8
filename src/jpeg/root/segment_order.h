#pragma once

#include <span>

#include "jpeg/root/segment.h"

namespace cux::jpeg {

/// The position in `segments` at which a new segment of this kind belongs: APPn segments ascend
/// behind SOI, Exif is the first APP1, and any other segment joins the last of its kind.
std::size_t InsertionPoint(std::span<const Segment> segments, SegmentKind kind);

}  // namespace cux::jpeg
