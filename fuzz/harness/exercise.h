#pragma once

#include "harness/chosen_path.h"

namespace cux::fuzz {

/// Opens a file, reads all of it, and then edits, saves and reopens it for as long as the script
/// lasts. Ends the program when the library breaks a promise.
void ExerciseFile(std::string_view file, Script script, KnownPaths known);

}  // namespace cux::fuzz
