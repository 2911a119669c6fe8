#pragma once

#include "cux/parser.h"
#include "metablocks/xmp/target.h"

// Setting an object as the value of a node: the object's children become the node's.

namespace cux::metablocks::xmp {

/// Empties an existing target for its new children. An array goes with its items, and a text gives
/// ParseResultNotImplemented.
void RemoveChildren(Model& model, const Target& target);

/// Copies the children of the node `from` of another model, or its properties when there are no
/// such steps, whole. Returns false, and does nothing, when their form does not suit `to`.
bool MergeModelChildren(const Model& source, const Steps& from, Model& model, const Steps& to);

/// Sets what any parser lists under "/" below `to`, value by value.
void CopyObjectChildren(CuxBaseBlockParse_i& object, Model& model, const Steps& to);

}  // namespace cux::metablocks::xmp
