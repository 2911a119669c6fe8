#pragma once

#include <string_view>

#include "harness/survey.h"

namespace cux::fuzz {

/// Forgets the values of `survey` that a malformed `file` takes from the bytes of other boxes, as
/// they rightly change when those are edited: of items when one overruns its item or its list, and
/// of samples that lie outside the media data.
void ForgetBorrowedValues(CuxBaseBlockParse_i& tree, std::string_view file, Survey& survey);

}  // namespace cux::fuzz
