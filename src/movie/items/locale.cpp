/*
 * Turns locale text into 16-bit codes and matches stored codes against the selectors of a path. A
 * number and a letter code are compared through the table entry of that number, so a table is
 * needed only when the two kinds meet.
 */
#include "movie/items/locale.h"

#include <algorithm>
#include <optional>

#include "paths/language/numbers.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr u16 kDefaultCode = 0;
constexpr u16 kFirstLetterCode = 256;

std::optional<u16> NumberIn(std::u16string_view text) {
  if (text.empty() || text.front() > u'9') return std::nullopt;
  try {
    return ParseUShortText(text);
  } catch (const uxUtilNs::bad_num_cast&) {
    return std::nullopt;
  }
}

/// Two letters take 8 bits each and three letters 5, the first one the highest.
u16 PackLetters(std::u16string_view letters) {
  Require(letters.size() == 2 || letters.size() == 3, ParseResultUnexpectedClass);
  const u32 bits = letters.size() == 2 ? 8 : 5;
  u32 code = 0;
  // "us" gives 0x7573. "eng" gives 5, 14 and 7 in 5 bits each, which is 0x15C7.
  for (const char16_t letter : letters) code = code << bits | (letter & ((1U << bits) - 1));
  return static_cast<u16>(code);
}

bool EntryLists(LocaleTable* table, u16 number, u16 code) {
  Require(table != nullptr, ParseResultInvalidRequest);
  const Ref<CuxVariant_i> entry = NewVariant();
  Check(table->GetCode(number, entry.Get()));
  // A number without an entry leaves the variant empty, which is a failure and not a mismatch.
  Require(ShapeOf(*entry).count != 0, ParseResultOutOfRange);
  const u16* codes = nullptr;
  u32 count = 0;
  Check(entry->GetShortArray(&codes, &count));
  return std::find(codes, codes + count, code) != codes + count;
}

}  // namespace

u16 TextToLocaleCode(std::u16string_view text) {
  const std::optional<u16> number = NumberIn(text);
  return number ? *number : PackLetters(text);
}

bool MatchLocaleCode(u16 code, std::u16string_view selector, LocaleTable* table) {
  if (const std::optional<u16> number = NumberIn(selector)) {
    if (code < kFirstLetterCode) return code == *number;
    // Selector "3" matches the stored code 0x7573 if entry 3 lists it, while "0" matches only a
    // stored 0.
    return *number != kDefaultCode && EntryLists(table, *number, code);
  }
  const u16 letters = PackLetters(selector);
  if (code >= kFirstLetterCode) return code == letters;
  return code != kDefaultCode && EntryLists(table, code, letters);
}

}  // namespace cux::movie
