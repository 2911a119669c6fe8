#pragma once

#include "paths/model/selection.h"
#include "runtime/object/boundary.h"

// How a set with indexes changes the occurrences of a dataset or the bytes of a resource.

namespace cux::metablocks {

/// Puts all the items in the place of one part, or behind the last when there is no such part.
template <class Part>
void Splice(std::vector<Part>& parts, u32 index, const std::vector<Part>& items) {
  const auto place = index < parts.size() ? parts.erase(parts.begin() + index) : parts.end();
  parts.insert(place, items.begin(), items.end());
}

/// Puts each item in the place of its own part; the index behind the last part appends.
template <class Part>
void Scatter(std::vector<Part>& parts, std::span<const u32> indexes,
             const std::vector<Part>& items) {
  Require(items.size() == indexes.size(), ParseResultInvalidRequest);
  Require(AllBelow(indexes, parts.size() + 1), ParseResultNotFound);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (indexes[i] == parts.size()) parts.emplace_back();
    parts[indexes[i]] = items[i];
  }
}

}  // namespace cux::metablocks
