/*
 * Walks the settled segments and collects the names under which the root and its APP segments are
 * listed. Both walks go through All(), so a listing settles the whole list, and both pass over
 * removed segments. One numbers occurrences per key, the other merges the children of the segments
 * with one marker.
 */
#include "jpeg/root/segment_names.h"

#include <map>
#include <set>

#include "paths/model/path_block_list.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

std::u16string NameOf(u32 key) {
  const std::optional<std::u16string_view> name = GetElementNameIn(key, NameTable::Top);
  return name ? std::u16string(*name) : KeyElement(key);
}

}  // namespace

std::vector<std::u16string> SegmentNames(SegmentList& segments, SharedAppNames style) {
  std::vector<std::u16string> names;
  std::map<u32, u32> counts;
  for (const Segment& segment : segments.All()) {
    if (!segment.IsLive()) continue;
    // Frame headers share one key, so two with different markers are numbered together.
    const u32 key = segment.kind.IsFrameHeader() ? Key::Sof : segment.kind.marker;
    u32& count = counts[key];
    if (IsSharedApp(key) && style == SharedAppNames::Once) {
      if (count++ == 0) names.push_back(NameOf(key));
      continue;
    }
    // A node can stand for several segments: a count of 3 adds the occurrences 0, 1 and 2 when the
    // key is new.
    for (u32 left = segment.node->GetSegmentCount(); left > 0; --left) {
      names.push_back(WithOccurrence(count++, NameOf(key)));
    }
  }
  return names;
}

std::vector<std::u16string> ListAppSegmentChildNames(SegmentList& segments, u32 marker) {
  std::vector<std::u16string> names;
  std::set<std::u16string> listed;
  u32 opaque_count = 0;
  for (const Segment& segment : segments.All()) {
    if (segment.kind.marker != marker || !segment.IsLive()) continue;
    if (segment.kind.subtype == SegmentSubtype::Unknown) {
      names.push_back(WithOccurrence(opaque_count++, NameOf(Key::UnknownSegment)));
      continue;
    }
    const Ref<CuxVariant_i> children = NewVariant();
    Check(segment.node->GetChildNamesAt(EmptyPath().Get(), *children));
    if (ShapeOf(*children).count == 0) continue;
    for (const std::u16string_view name : TextsOf(*children)) {
      // The set drops a name that an earlier segment gave, and the vector keeps the order of first
      // sight.
      if (listed.emplace(name).second) names.emplace_back(name);
    }
  }
  return names;
}

}  // namespace cux::jpeg
