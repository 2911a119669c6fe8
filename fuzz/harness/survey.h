#pragma once

#include <string>
#include <vector>

#include "cux/parser.h"
#include "runtime/types.h"

namespace cux::fuzz {

/// What a client finds at one path.
struct Reading {
  std::u16string path;
  /// The type and the bytes of a leaf that could be read; otherwise empty.
  std::string value;

  bool operator==(const Reading&) const = default;
};

using Survey = std::vector<Reading>;

/// Lists a tree from the top and reads its leaves, up to a bound on the work.
Survey Walk(CuxBaseBlockParse_i& tree);

/// Puts every other request that changes nothing to a path.
void Probe(CuxBaseBlockParse_i& tree, const std::u16string& path);

/// The same for the requests that have no path.
void ProbeWhole(CuxBaseBlockParse_i& tree);

/// The type and the bytes of a value; empty for none and for an object.
std::string Fingerprint(CuxVariant_i& value);

/// The step {uint=key}.
std::u16string KeyStep(u32 key);

/// The step [index].
std::u16string IndexStep(u32 index);

}  // namespace cux::fuzz
