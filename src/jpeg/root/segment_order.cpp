/*
 * Chooses the index at which a new segment enters the list. Small searches yield a position or
 * nothing, and InsertionPoint chains them from the most specific place to a fallback, which ends
 * at the EOI or at the end of the list. Removed segments still count as landmarks, except in the
 * APP1 check of AtTheFront.
 */
#include "jpeg/root/segment_order.h"

#include <algorithm>

namespace cux::jpeg {
namespace {

using Segments = std::span<const Segment>;
using Position = std::optional<std::size_t>;

Position BeforeFirst(Segments segments, u16 marker) {
  const auto found = std::ranges::find(segments, marker, &Segment::Marker);
  if (found == segments.end()) return std::nullopt;
  return found - segments.begin();
}

Position BehindFirst(Segments segments, u16 marker) {
  const Position position = BeforeFirst(segments, marker);
  if (!position) return std::nullopt;
  return *position + 1;
}

Position BehindLast(Segments segments, SegmentKind kind) {
  const auto found = std::ranges::find(segments.rbegin(), segments.rend(), kind, &Segment::kind);
  if (found == segments.rend()) return std::nullopt;
  // The distance from the reverse end turns a match at index 2 of 5 into 3, the index behind it.
  return segments.rend() - found;
}

std::size_t BeforeEndOfImage(Segments segments) {
  return BeforeFirst(segments, kEoi).value_or(segments.size());
}

std::size_t EndOfHeader(Segments segments) {
  return BeforeFirst(segments, kSos).value_or(BeforeEndOfImage(segments));
}

// Equal markers are passed, so a segment lands behind those of its marker. In SOI, APP0, APP2,
// DQT, an APP1 gets index 2 and an APP13 gets 3, where the run of APPs ends.
std::size_t AmongApps(Segments segments, u32 marker) {
  bool behind_app = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const u16 other = segments[i].Marker();
    if (IsApp(other) ? other > marker : behind_app) return i;
    behind_app = IsApp(other);
  }
  return EndOfHeader(segments);
}

/// The place of the segments that readers expect at the very start.
Position AtTheFront(Segments segments, SegmentKind kind) {
  if (kind.marker == kApp0) return BehindFirst(segments, kSoi);
  if (kind.marker != kApp1) return std::nullopt;
  const auto is_app1 = [](const Segment& other) {
    return other.Marker() == kApp1 && other.IsLive();
  };
  // Exif goes ahead of the APP1 segments present. Another APP1 takes the front only while no live
  // APP1 exists, and is otherwise left to AmongApps.
  if (kind != kExifKind && std::ranges::any_of(segments, is_app1)) return std::nullopt;
  const Position behind_app0 = BehindFirst(segments, kApp0);
  return behind_app0 ? behind_app0 : BehindFirst(segments, kSoi);
}

}  // namespace

std::size_t InsertionPoint(Segments segments, SegmentKind kind) {
  if (kind.marker == kSoi) return 0;
  if (kind.marker == kEoi) return segments.size();
  if (kind.marker == kSos) return BeforeEndOfImage(segments);
  if (!IsApp(kind.marker)) return BehindLast(segments, kind).value_or(EndOfHeader(segments));
  return AtTheFront(segments, kind).value_or(AmongApps(segments, kind.marker));
}

}  // namespace cux::jpeg
