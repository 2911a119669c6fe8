#pragma once

#include <span>

#include "harness/input.h"
#include "harness/survey.h"

namespace cux::fuzz {

/// Paths that a format's files may lack, or never list.
using KnownPaths = std::span<const std::u16string_view>;

/// A surveyed or a known path, or one near it: a child, a sibling, single elements.
std::u16string ChoosePath(Script& script, const Survey& survey, KnownPaths known);

}  // namespace cux::fuzz
