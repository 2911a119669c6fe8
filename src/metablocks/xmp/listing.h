#pragma once

#include <string>
#include <vector>

#include "metablocks/xmp/target.h"

// The children of a node as the path elements that lead to them.

namespace cux::metablocks::xmp {

using Names = std::vector<std::u16string>;

Names ListProperties(const Model& model);

/// Of a present target. What is neither an array nor a struct gives ParseResultNotImplemented.
Result ListChildren(const Model& model, const Target& target, Names& names);

}  // namespace cux::metablocks::xmp
