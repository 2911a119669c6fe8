#pragma once

#include <vector>

#include "cux/parser.h"
#include "cux/ref.h"
#include "cux/variant.h"
#include "metablocks/xmp/target.h"

// Setting an object as the value of a node: the object's children become the node's.

namespace cux::metablocks::xmp {

/// Empties an existing target for its new children. An array goes with its items, and a text gives
/// ParseResultNotImplemented.
void RemoveChildren(Model& model, const Target& target);

/// Whether the children of the node `from` of another model, or its properties when there are no
/// such steps, suit `to`.
bool TakesModelChildren(const Model& source, const Steps& from, const Steps& to);

/// Copies those children whole, where TakesModelChildren says that they suit.
void MergeModelChildren(const Model& source, const Steps& from, Model& model, const Steps& to);

/// A text that a parser lists, and the steps to where it goes.
struct ListedText {
  Steps to;
  Ref<CuxVariant_i> value;
};
using ListedTexts = std::vector<ListedText>;

/// All that any parser lists under "/", read before the model changes, so that a parser that
/// cannot give it all changes nothing. Each goes below `to`.
ListedTexts ReadListedTexts(CuxBaseBlockParse_i& object, const Steps& to);

/// Sets them value by value.
void SetListedTexts(Model& model, const ListedTexts& texts);

}  // namespace cux::metablocks::xmp
