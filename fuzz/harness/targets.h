#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness/input.h"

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
  void (*exercise)(std::string_view subject, Script script);
  std::vector<std::string> (*subjects)();
  /// Makes a subject from nothing; null for most targets.
  std::string (*invent_subject)(std::mt19937& random) = nullptr;
};

}  // namespace cux::fuzz
