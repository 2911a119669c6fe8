#pragma once

#include <string>

#include "metablocks/xmp/target.h"

// Copies from one model to another that lose nothing: forms, languages and qualifiers come along.

namespace cux::metablocks::xmp {

/// Copies the node at `from`, if there is one. A struct that meets a struct joins it field by
/// field; anything else replaces what it meets.
void CopyTree(const Model& source, const Address& from, Model& destination, const Address& to);

/// Copies children of a node of `source` below `parent`, each under its own name or number.
void CopyChildren(const Model& source, const std::vector<Child>& children, Model& destination,
                  const Address& parent);

/// A model that holds all that `source` holds, and changes apart from it.
Model DeepCopy(const Model& source);

/// A node by itself: the only property of a model, and the path that leads to it there.
struct Subtree {
  Model model;
  std::u16string base_path;
};

/// Of a present target. An item becomes item 1 of an array that has no other, and a named struct
/// without fields gives an empty model.
Subtree CopySubtree(const Model& source, const Target& target);

}  // namespace cux::metablocks::xmp
