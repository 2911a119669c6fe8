#pragma once

#include "cux/ref.h"
#include "cux/text.h"

// Texts that cross interfaces. Their classes have no class ids.

namespace cux::uxStringNs {

Ref<CuxString_i> CreatePortableString();
Ref<CuxStringVector_i> CreatePortableStringCollection();

}  // namespace cux::uxStringNs
