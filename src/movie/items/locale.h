#pragma once

#include "cux/ref.h"
#include "movie/interfaces/box_parser_interfaces.h"

// The country and the language of a value are each a 16-bit code: 0 is the default, 1 to 255 is the
// number of a table entry that lists codes, and anything above is two or three packed letters.

namespace cux::movie {

/// The tables of one 'meta' box, either of which may be missing.
struct LocaleTables {
  Ref<LocaleTable> countries;
  Ref<LocaleTable> languages;
};

/// A locale as a path gives it. Each half is a number, letters or null.
struct LocaleSelector {
  const char16_t* country = nullptr;
  const char16_t* language = nullptr;

  static LocaleSelector Of(const MetaILstBlockInfo_i& selectors) {
    return {selectors.GetSelector(u"ctry"), selectors.GetSelector(u"lang")};
  }
};

constexpr LocaleSelector kDefaultLocale = {u"0", u"0"};

/// The code of a number, or of two or three letters.
u16 TextToLocaleCode(std::u16string_view text);

/// Whether a stored code is the selector's, or one of the two is a table entry that lists the
/// other.
bool MatchLocaleCode(u16 code, std::u16string_view selector, LocaleTable* table);

}  // namespace cux::movie
