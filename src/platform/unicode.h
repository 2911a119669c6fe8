#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

// Single characters in UTF-8 and UTF-16. To take one, the text must not be empty.

namespace cux::platform {

constexpr char16_t kReplacementCharacter = 0xFFFD;

constexpr bool IsSurrogate(char32_t character) {
  return character >= 0xD800 && character <= 0xDFFF;
}

/// Removes the first character; a lone surrogate is returned as it is.
inline char32_t TakeUtf16(std::u16string_view& text) {
  const char32_t first = text.front();
  text.remove_prefix(1);
  if ((first & 0xFC00) != 0xD800 || text.empty() || (text.front() & 0xFC00) != 0xDC00) return first;
  const char32_t second = text.front();
  text.remove_prefix(1);
  return 0x10000 + ((first & 0x3FF) << 10 | (second & 0x3FF));
}

inline void AppendUtf16(std::u16string& text, char32_t character) {
  if (character >= 0x10000) {
    text += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
    character = 0xDC00 + (character & 0x3FF);
  }
  text += static_cast<char16_t>(character);
}

struct Utf8Sequence {
  std::string_view bytes;
  std::optional<char32_t> character;  ///< None when the bytes are malformed.
};

/// Removes the first character, or else the longest run of bytes that begins like one.
inline Utf8Sequence TakeUtf8(std::string_view& bytes) {
  const auto take = [&bytes](std::size_t count, std::optional<char32_t> character) {
    const Utf8Sequence sequence = {bytes.substr(0, count), character};
    bytes.remove_prefix(count);
    return sequence;
  };
  const unsigned char lead = bytes.front();
  if (lead < 0x80) return take(1, lead);
  if (lead < 0xC2 || lead > 0xF4) return take(1, std::nullopt);

  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The range of the second byte rules out overlong forms, surrogates and what exceeds U+10FFFF.
  unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t character = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = i < bytes.size() ? bytes[i] : 0;
    if (next < lowest || next > highest) return take(i, std::nullopt);
    character = character << 6 | (next & 0x3F);
    lowest = 0x80;
    highest = 0xBF;
  }
  return take(length, character);
}

/// Removes the run of ASCII characters at the start, which most texts are, and converts it at once.
inline std::string TakeAscii(std::u16string_view& text) {
  const auto end = std::ranges::find_if(text, [](char16_t unit) { return unit >= 0x80; });
  std::string bytes(text.begin(), end);
  text.remove_prefix(bytes.size());
  return bytes;
}

inline void AppendUtf8(std::string& bytes, char32_t character) {
  if (character < 0x80) {
    bytes += static_cast<char>(character);
    return;
  }
  int continuations = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
  bytes += static_cast<char>(0xFF80 >> continuations | character >> (6 * continuations));
  while (continuations-- > 0) {
    bytes += static_cast<char>(0x80 | (character >> (6 * continuations) & 0x3F));
  }
}

}  // namespace cux::platform
