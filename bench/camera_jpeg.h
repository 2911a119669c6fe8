#pragma once

#include "support/bytes.h"

namespace cux::bench {

/// A picture of about `size` bytes as a camera writes it: some 90 Exif entries, 32 of them in a
/// maker note of 7 KB, a thumbnail of 8 KB, and an XMP packet with padding.
test::Blob CameraJpeg(std::size_t size);

}  // namespace cux::bench
