#pragma once

#include <string_view>

#include "harness/survey.h"

namespace cux::fuzz {

/// Whether parts of a TIFF structure anywhere in `file` overlap. An edit in place then also changes
/// a part that the library has had no reason to read. This reader shares nothing with the library.
bool HasTangledTiff(std::string_view file);

/// Whether a JPEG has a trailer but no scan, so that its last segment may run into the trailer.
bool HasTangledTrailer(const Survey& survey);

}  // namespace cux::fuzz
