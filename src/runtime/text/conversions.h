#pragma once

#include <string>
#include <string_view>

#include "runtime/types.h"

// Conversions between UTF-16 and 8-bit text. None depends on the locale and none refuses a text:
// what is malformed becomes U+FFFD, and what a code page lacks "?". NULs convert like any
// character.

namespace cux {

/// The text without a leading byte-order mark, and byte-swapped if the mark was reversed. The
/// three To functions begin with this.
std::u16string NormalizeUtf16Bom(std::u16string_view text);

std::string ToUtf8Text(std::u16string_view text);
std::u16string FromUtf8Text(std::string_view bytes);

/// The ANSI code page is Windows-1252.
std::string ToAnsiText(std::u16string_view text);
/// Whether ToAnsiText keeps every character.
bool IsAnsiText(std::u16string_view text);
std::u16string FromAnsiText(std::string_view bytes);

/// For a text that does not say what it is: ANSI text is hardly ever valid as UTF-8.
std::u16string FromUtf8OrAnsiText(std::string_view bytes);

/// Code page 932.
std::string ToShiftJisText(std::u16string_view text);
std::u16string FromShiftJisText(std::string_view bytes);

/// Tests only the pattern of lead and continuation bytes, so overlong forms and surrogates pass.
bool IsValidUtf8(ByteView bytes);

std::u16string DecimalText(u64 number);

/// Two upper-case hexadecimal digits for each byte.
std::string HexText(ByteView bytes);

}  // namespace cux
