/*
 * Reads path numbers by fixing the radix from the untouched text, removing sign and prefix, then
 * adding up digits under a limit that depends on the sign.
 */
#include "paths/language/numbers.h"

namespace cux {
namespace {

// Not below any radix used here, so the digit test in ParseNumberText refuses it too.
constexpr u32 kNoDigit = 16;

u32 DigitValue(char16_t character) {
  if (character >= u'0' && character <= u'9') return character - u'0';
  if (character >= u'a' && character <= u'f') return character - u'a' + 10;
  if (character >= u'A' && character <= u'F') return character - u'A' + 10;
  return kNoDigit;
}

/// The prefix counts only at the very start, so a number with a sign is decimal.
u32 RadixOf(std::u16string_view text) {
  if (text.starts_with(u"0x")) return 16;
  return text.size() > 1 && text.front() == u'0' ? 8 : 10;
}

}  // namespace

u64 ParseNumberText(std::u16string_view text, i64 min, u64 max) {
  const u32 radix = RadixOf(text);
  // For unsigned types the minus stays in the text and fails as a digit.
  const bool negative = min < 0 && text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  if (radix == 16) text.remove_prefix(2);
  if (text.empty()) throw uxUtilNs::bad_num_cast();

  // For i8 a negative number may reach 128, so "-128" passes and "-129" throws.
  const u64 limit = negative ? 0 - static_cast<u64>(min) : max;
  u64 magnitude = 0;
  for (const char16_t character : text) {
    const u32 digit = DigitValue(character);
    if (digit >= radix || __builtin_mul_overflow(magnitude, radix, &magnitude) ||
        !Fits(magnitude, digit, limit)) {
      throw uxUtilNs::bad_num_cast();
    }
    magnitude += digit;
  }
  return negative ? 0 - magnitude : magnitude;
}

i8 ParseCharText(std::u16string_view text) {
  // "200" throws here, while "0xC8" gives -56 below.
  if (RadixOf(text) == 10) return ParseNumberText<i8>(text);
  return static_cast<i8>(ParseNumberText<u8>(text));
}

}  // namespace cux
