#pragma once

#include "zr3/fields/layout.h"

// The fields of every box that has some.

namespace cux::zr3 {

struct BoxLayout {
  u32 key;
  Layout layout;
};

using BoxLayouts = std::span<const BoxLayout>;

/// The boxes of the ISO base media and QuickTime file formats.
BoxLayouts StandardBoxLayouts();
/// The maker's 'uuid' boxes and the metadata in them.
BoxLayouts MakerBoxLayouts();
/// The maker's sample entries and the codec headers in them.
BoxLayouts CodecBoxLayouts();

}  // namespace cux::zr3
