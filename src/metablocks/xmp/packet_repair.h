#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cux::metablocks::xmp {

/// An 8-bit packet with its ANSI characters in UTF-8 and its control characters as spaces; nothing
/// when it needs no repair. The toolkit would do the same, but it reads a tag anew after each
/// repair, which takes quadratic time, and it takes any reference like "&#xE9;" for a control.
std::optional<std::string> Repaired(std::string_view packet);

}  // namespace cux::metablocks::xmp
