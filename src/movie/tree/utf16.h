#pragma once

#include <string>
#include <string_view>

#include "runtime/types.h"

// Texts that a box stores as UTF-16.

namespace cux::movie {

/// The units up to the first NUL. They are big-endian unless a byte-order mark says otherwise.
std::u16string FromUtf16Bytes(ByteView bytes);

/// Big-endian, without a mark or a terminator.
Bytes ToUtf16Bytes(std::u16string_view text);

}  // namespace cux::movie
