#pragma once

#include "metablocks/xmp/toolkit.h"

// Where an alternative text has x-default and exactly one other language, the toolkit copies the
// first text over the second whenever it parses or serialises. These two keep the second text, by
// showing the toolkit x-default under another name.

namespace cux::metablocks::xmp {

Model ParseKeepingLanguages(std::string_view packet);

/// Leaves the properties as they are, but counts as an edit of the model.
std::string SerializeKeepingLanguages(Model& model, Layout layout);

}  // namespace cux::metablocks::xmp
