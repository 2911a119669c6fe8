#pragma once

#include "cux/result.h"

namespace cux::tiff {

/// Whether a failure to open a block lies in its bytes, which may then be kept as they are, and not
/// in the stream or the memory, where another attempt could succeed.
constexpr bool IsMalformed(Result result) {
  constexpr auto kFamily = 0xFFFF0000;
  const bool from_parser = (result & kFamily) == (ParseResultFailed & kFamily);
  return (from_parser && result != ParseResultOutOfMemory) || result == ResultOutOfRange;
}

}  // namespace cux::tiff
