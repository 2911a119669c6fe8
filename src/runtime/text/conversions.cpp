/*
 * Converts between UTF-16 and 8-bit text through platform::Encode and platform::Decode. The three
 * To functions for code pages share ToNarrowText, which deals with a byte-order mark first, while
 * their From counterparts pass the bytes on as they are. FromUtf8OrAnsiText chooses its decoder
 * with IsValidUtf8. No state is kept between calls.
 */
#include "runtime/text/conversions.h"

#include <algorithm>
#include <bit>

#include "platform/code_page.h"

namespace cux {
namespace {

using platform::CodePage;

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReversedMark = 0xFFFE;
constexpr u8 kFirstNonAscii = 0x80;

std::string ToNarrowText(std::u16string_view text, CodePage page) {
  const bool marked = text.starts_with(kByteOrderMark) || text.starts_with(kReversedMark);
  // Only a marked text pays for a normalised copy; any other is encoded straight from the view.
  return marked ? platform::Encode(NormalizeUtf16Bom(text), page) : platform::Encode(text, page);
}

}  // namespace

std::u16string NormalizeUtf16Bom(std::u16string_view text) {
  const bool reversed = text.starts_with(kReversedMark);
  // Drops one mark at most: a second one stays as a character of the text.
  std::u16string normal(reversed || text.starts_with(kByteOrderMark) ? text.substr(1) : text);
  if (reversed) {
    // Rotating a unit by 8 bits swaps its bytes: 0x4100 becomes 0x0041, the letter A.
    for (char16_t& unit : normal) unit = std::rotl(u16{unit}, 8);
  }
  return normal;
}

std::string ToUtf8Text(std::u16string_view text) { return ToNarrowText(text, CodePage::Utf8); }

std::string ToAnsiText(std::u16string_view text) {
  return ToNarrowText(text, CodePage::Windows1252);
}

bool IsAnsiText(std::u16string_view text) {
  // Without this step a leading mark, which Windows-1252 lacks, would count against the text.
  return platform::FitsWindows1252(NormalizeUtf16Bom(text));
}

std::u16string FromUtf8OrAnsiText(std::string_view bytes) {
  // Most stored texts are ASCII, which both read alike, a byte to a unit.
  if (std::ranges::all_of(bytes,
                          [](char byte) { return static_cast<u8>(byte) < kFirstNonAscii; })) {
    // Widening is exact only because each byte is below 0x80; a signed char above that would turn
    // into a wrong unit. An empty text ends here too.
    return {bytes.begin(), bytes.end()};
  }
  return IsValidUtf8(AsBytes(bytes)) ? FromUtf8Text(bytes) : FromAnsiText(bytes);
}

std::string ToShiftJisText(std::u16string_view text) {
  return ToNarrowText(text, CodePage::ShiftJis);
}

std::u16string FromUtf8Text(std::string_view bytes) {
  return platform::Decode(bytes, CodePage::Utf8);
}

std::u16string FromAnsiText(std::string_view bytes) {
  return platform::Decode(bytes, CodePage::Windows1252);
}

std::u16string FromShiftJisText(std::string_view bytes) {
  return platform::Decode(bytes, CodePage::ShiftJis);
}

bool IsValidUtf8(ByteView bytes) {
  constexpr std::size_t kLongestSequence = 6;
  const auto is_continuation = [](u8 byte) { return std::countl_one(byte) == 1; };
  while (!bytes.empty()) {
    // A lead byte has as many leading ones as its sequence has bytes.
    const std::size_t length = std::max(std::countl_one(bytes.front()), 1);
    // 0xE2 has three leading ones, so two bytes with exactly one leading one must follow. The
    // length is compared with what is left before subspan uses it, so a sequence cut off at the
    // end is refused. 0xFE and 0xFF, with seven and eight ones, exceed the limit.
    if (is_continuation(bytes.front()) || length > std::min(kLongestSequence, bytes.size()) ||
        !std::ranges::all_of(bytes.subspan(1, length - 1), is_continuation)) {
      return false;
    }
    bytes = bytes.subspan(length);
  }
  return true;
}

std::u16string DecimalText(u64 number) {
  const std::string digits = std::to_string(number);
  return {digits.begin(), digits.end()};
}

std::string HexText(ByteView bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const u8 byte : bytes) {
    // Quotient and remainder by 16: 0xA7 gives "A", then "7".
    text += {kDigits[byte / kDigits.size()], kDigits[byte % kDigits.size()]};
  }
  return text;
}

}  // namespace cux
