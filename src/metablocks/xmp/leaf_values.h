#pragma once

#include "cux/variant.h"
#include "metablocks/xmp/target.h"

// Reading, setting and removing the node that a path leads to.

namespace cux::metablocks::xmp {

/// For a language, whether its array exists.
bool LeafExists(const Model& model, const Target& target);

/// Reads a present target into `value`. A struct, an item that is no text, or an array with such an
/// item cannot be read as text: then `value` stays as it is and `composite` is set.
Result GetLeafText(const Model& model, const Target& target, CuxVariant_i& value, bool& composite);

/// Sets a text or a text array, creating what is missing. Several texts take an item's place.
void SetLeafText(Model& model, const Target& target, CuxVariant_i& value);

/// Removes a present target. An array goes with its only item.
void RemoveLeaf(Model& model, const Target& target);

}  // namespace cux::metablocks::xmp
