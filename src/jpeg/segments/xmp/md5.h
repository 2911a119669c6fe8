#pragma once

#include <array>

#include "runtime/types.h"

namespace cux::jpeg {

using Md5Digest = std::array<u8, 16>;

/// The message digest of RFC 1321. Extended XMP uses it as a name, not as a protection.
Md5Digest Md5(ByteView message);

}  // namespace cux::jpeg
