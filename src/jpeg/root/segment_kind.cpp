#include "jpeg/root/segment_kind.h"

namespace cux::jpeg {
namespace {

i32 IndexOf(BlockInfo_i& element) { return static_cast<i32>(element.GetOccurrence()); }

/// Behind "app1" and "app2" only opaque segments are counted, as in "/app1/[2]unknown".
std::optional<SegmentAddress> AddressInSharedApp(u16 marker, BlockInfo_i& element) {
  const u32 key = element.GetKeyValue();
  if (key == Key::UnknownSegment) {
    return SegmentAddress{{marker, SegmentSubtype::Unknown}, IndexOf(element)};
  }
  // The occurrence of "ifd" picks a directory inside the segment.
  if (key != Key::Ifd && element.GetOccurrence() != kNoOccurrence) return std::nullopt;
  const SegmentType* type = SegmentTypeOfElement(marker, key);
  return SegmentAddress{{marker, type ? type->subtype : SegmentSubtype::None}};
}

}  // namespace

std::optional<SegmentAddress> SegmentKindFromPath(const PathStep& step) {
  const u32 key = step.KeyValue();
  if (IsSharedApp(key) && !step.IsLast()) {
    if (step.HasOccurrence()) return std::nullopt;
    return AddressInSharedApp(static_cast<u16>(key), *step.Following());
  }
  const SegmentKind kind = key == Key::Sof ? kFrameHeaderKind : SegmentKind{key};
  return SegmentAddress{kind, IndexOf(step.Element())};
}

}  // namespace cux::jpeg
