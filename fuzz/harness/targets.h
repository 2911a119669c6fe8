#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/chosen_path.h"

namespace cux::fuzz {

/// What one fuzzer works on.
struct Target {
  /// Ends the program for a name that no target has.
  static const Target& Named(std::string_view name);

  /// Runs one input; returns only if the library kept all its promises.
  void Run(std::string_view input) const;

  /// Every subject, alone and with some scripts.
  std::vector<std::string> Seeds() const;

  std::string_view name;
  /// The format whose files are the subjects; kFormatNone for path texts.
  FormatCode format;
  std::vector<std::string> (*subjects)();
  KnownPaths known_paths;
};

}  // namespace cux::fuzz
