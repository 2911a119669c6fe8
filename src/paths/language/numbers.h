#pragma once

#include <limits>
#include <string_view>
#include <typeinfo>

#include "runtime/types.h"

// The numbers of path texts: hexadecimal after "0x", octal after a leading "0", otherwise decimal.
// A text that is not wholly a number in the range of its type throws bad_num_cast.

namespace cux {

namespace uxUtilNs {

struct bad_num_cast : std::bad_cast {};

}  // namespace uxUtilNs

/// A number from `min` to `max`; a negative one as its two's complement.
u64 ParseNumberText(std::u16string_view text, i64 min, u64 max);

template <class T>
T ParseNumberText(std::u16string_view text) {
  using Limits = std::numeric_limits<T>;
  return static_cast<T>(ParseNumberText(text, Limits::min(), Limits::max()));
}

/// Takes up to 255 in octal and hexadecimal, and reads those bits as signed.
i8 ParseCharText(std::u16string_view text);

inline u16 ParseUShortText(std::u16string_view text) { return ParseNumberText<u16>(text); }
inline i32 ParseInt32Text(std::u16string_view text) { return ParseNumberText<i32>(text); }
inline u32 ParseUInt32Text(std::u16string_view text) { return ParseNumberText<u32>(text); }

}  // namespace cux
