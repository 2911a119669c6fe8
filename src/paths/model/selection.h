#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "paths/model/path_step.h"

// What the indexes behind a path element do to a list of parts.

namespace cux {

/// Whether the step names an element of which there is only one, without asking for another.
inline bool NamesSoleElement(const PathStep& step) {
  return step.Occurrence() == 0 && HasLeafIndex(step.Element());
}

/// No index, or [*].
inline bool SelectsWhole(std::span<const u32> indexes) {
  return indexes.empty() || (indexes.size() == 1 && indexes.front() == kAllIndexes);
}

/// No index, [*] or [0].
inline bool SelectsLeaf(std::span<const u32> indexes) {
  return SelectsWhole(indexes) || (indexes.size() == 1 && indexes.front() == 0);
}

inline bool AllBelow(std::span<const u32> indexes, u64 count) {
  return std::ranges::all_of(indexes, [&](u32 index) { return index < count; });
}

/// Whether each index is [*] or lies below `count`.
inline bool AllOrBelow(std::span<const u32> indexes, u64 count) {
  return std::ranges::all_of(indexes,
                             [&](u32 index) { return index == kAllIndexes || index < count; });
}

/// The parts at `indexes`, which must lie in the list, in that order; all parts for no indexes.
template <class Part>
std::vector<Part> Selected(const std::vector<Part>& parts, std::span<const u32> indexes) {
  if (indexes.empty()) return parts;
  std::vector<Part> selected;
  selected.reserve(indexes.size());
  for (const u32 index : indexes) selected.push_back(parts[index]);
  return selected;
}

/// The parts that Selected leaves out.
template <class Part>
std::vector<Part> Unselected(const std::vector<Part>& parts, std::span<const u32> indexes) {
  std::vector<bool> selected(parts.size(), indexes.empty());
  for (const u32 index : indexes) selected[index] = true;
  std::vector<Part> rest;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!selected[i]) rest.push_back(parts[i]);
  }
  return rest;
}

}  // namespace cux
