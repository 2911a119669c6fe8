#pragma once

#include <optional>

#include "jpeg/segments/segment_types.h"
#include "paths/model/path_step.h"

namespace cux::jpeg {

/// What a segment is, or what a path asks for. In a request the marker Key::Sof stands for every
/// frame header, and no subtype for every segment of the marker.
struct SegmentKind {
  u32 marker = 0;
  SegmentSubtype subtype = SegmentSubtype::None;

  /// The kind of a segment whose payload has this type, which may be null.
  static SegmentKind Of(u16 marker, const SegmentType* type);

  bool IsFrameHeader() const { return subtype == SegmentSubtype::FrameHeader; }
  bool IsAnySharedApp() const { return IsSharedApp(marker) && subtype == SegmentSubtype::None; }

  /// Whether this request covers a segment.
  bool Covers(const SegmentKind& segment) const {
    if (IsFrameHeader()) return segment.IsFrameHeader();
    return marker == segment.marker &&
           (subtype == SegmentSubtype::None || subtype == segment.subtype);
  }

  friend bool operator==(const SegmentKind&, const SegmentKind&) = default;
  friend bool operator<(const SegmentKind& a, const SegmentKind& b) {
    return a.marker != b.marker ? a.marker < b.marker : a.subtype < b.subtype;
  }
};

inline SegmentKind SegmentKind::Of(u16 marker, const SegmentType* type) {
  if (type) return {marker, type->subtype};
  const bool has_signatures = marker == kApp0 || marker == kApp13 || IsSharedApp(marker);
  return {marker, has_signatures ? SegmentSubtype::Unknown : SegmentSubtype::None};
}

constexpr SegmentKind kExifKind = {kApp1, SegmentSubtype::Exif};
constexpr SegmentKind kXmpKind = {kApp1, SegmentSubtype::Xmp};
constexpr SegmentKind kIccKind = {kApp2, SegmentSubtype::Icc};
constexpr SegmentKind kMpfKind = {kApp2, SegmentSubtype::Mpf};
constexpr SegmentKind kFrameHeaderKind = {Key::Sof, SegmentSubtype::FrameHeader};

/// The segment that a path names: the `index`-th of a kind, where -1 stands for no occurrence.
struct SegmentAddress {
  SegmentKind kind;
  i32 index = -1;
};

/// Nothing when the path has an occurrence where none is allowed.
std::optional<SegmentAddress> SegmentKindFromPath(const PathStep& step);

}  // namespace cux::jpeg
