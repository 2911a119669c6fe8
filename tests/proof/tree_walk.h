#pragma once

#include <map>
#include <string>
#include <vector>

#include "proof/subjects.h"

namespace cux::test {

/// What a request gave: its code and, after a success, its value in a form that can be compared.
struct Answer {
  Result result = ResultOk;
  std::string value = {};

  bool operator==(const Answer&) const = default;
};

// Each of these is one LibraryCall.
Answer AskNames(CuxBaseBlockParse_i& root, const std::string& path);
Answer AskValue(CuxBaseBlockParse_i& root, const std::string& path);

/// The leaves of a tree, by their paths.
using Leaves = std::map<std::string, Answer>;

/// Lists the whole tree and reads each leaf. `branches` takes the paths that have children.
Leaves ReadLeaves(CuxBaseBlockParse_i& root, std::vector<std::string>* branches = nullptr);

/// A line for each leaf that came, went or changed, other than those that `edits` address and
/// those that only say where something lies.
std::string Differences(const Leaves& before, const Leaves& after, const Edits& edits);

}  // namespace cux::test
