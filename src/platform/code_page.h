#pragma once

#include <string>
#include <string_view>

namespace cux::platform {

enum class CodePage { Utf8, Windows1252, ShiftJis };

/// Malformed bytes become U+FFFD.
std::u16string Decode(std::string_view bytes, CodePage page);

/// A lone surrogate becomes U+FFFD, and a character that the code page lacks "?".
std::string Encode(std::u16string_view text, CodePage page);

/// Whether Windows-1252 has every character of `text`, so that Encode puts no "?" for one.
bool FitsWindows1252(std::u16string_view text);

}  // namespace cux::platform
