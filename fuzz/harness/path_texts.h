#pragma once

#include <string>
#include <vector>

#include "harness/input.h"

namespace cux::fuzz {

/// Parses a text with the macros of every format, and puts every request with it to the tree of a
/// file that the script chooses.
void ExercisePathText(std::string_view text, Script script);

std::vector<std::string> PathSeeds();

}  // namespace cux::fuzz
