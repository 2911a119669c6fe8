#include "platform/code_page.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include "platform/unicode.h"

namespace cux::platform {
namespace {

constexpr char kUnmappable = '?';

/// Where Windows-1252 differs from Latin-1: the bytes 80 to 9F. The five that it leaves open stand
/// for themselves, so that any bytes survive the way there and back.
constexpr unsigned char kFirstSpecialByte = 0x80;
constexpr std::u16string_view kSpecialCharacters =
    u"\x20AC\x0081\x201A\x0192\x201E\x2026\x2020\x2021\x02C6\x2030\x0160\x2039\x0152\x008D\x017D"
    u"\x008F\x0090\x2018\x2019\x201C\x201D\x2022\x2013\x2014\x02DC\x2122\x0161\x203A\x0153\x009D"
    u"\x017E\x0178";

char16_t FromWindows1252(unsigned char byte) {
  const std::size_t index = byte - kFirstSpecialByte;
  return index < kSpecialCharacters.size() ? kSpecialCharacters[index] : byte;
}

char ToWindows1252(char32_t character) {
  if (character > 0xFFFF) return kUnmappable;
  const auto byte = static_cast<unsigned char>(character);
  if (FromWindows1252(byte) == character) return static_cast<char>(byte);
  const std::size_t index = kSpecialCharacters.find(static_cast<char16_t>(character));
  return index < kSpecialCharacters.size() ? static_cast<char>(kFirstSpecialByte + index)
                                           : kUnmappable;
}

// "SHIFT_JIS" would turn the backslash and the tilde into other characters.
constexpr char kShiftJis[] = "CP932";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

/// Single bytes that iconv's table leaves out, and the characters that the code page of the
/// cameras' own platform gives them. Mapped both ways, they keep their bytes through a read and a
/// write.
struct ShiftJisExtra {
  unsigned char byte;
  char16_t character;
};
constexpr ShiftJisExtra kShiftJisExtras[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

char16_t ShiftJisCharacterOr(char16_t substitute, std::string_view bytes) {
  for (const ShiftJisExtra& extra : kShiftJisExtras) {
    if (static_cast<unsigned char>(bytes.front()) == extra.byte) return extra.character;
  }
  return substitute;
}

char ShiftJisByteOr(char substitute, std::u16string_view text) {
  for (const ShiftJisExtra& extra : kShiftJisExtras) {
    if (text.front() == extra.character) return static_cast<char>(extra.byte);
  }
  return substitute;
}

void SkipCharacter(std::string_view& bytes) { bytes.remove_prefix(1); }
void SkipCharacter(std::u16string_view& text) { TakeUtf16(text); }

/// Converts with iconv; each character that it refuses becomes what `substitute` makes of the input
/// from that character on.
template <class To, class From, class Substitute>
std::basic_string<To> Convert(const char* to, const char* from, std::basic_string_view<From> input,
                              Substitute substitute) {
  iconv_t handle = ::iconv_open(to, from);
  if (reinterpret_cast<std::intptr_t>(handle) == -1) {
    throw std::system_error(errno, std::generic_category());
  }
  const std::unique_ptr<void, int (*)(iconv_t)> closer(handle, ::iconv_close);

  // Neither way does one unit of input give more than two of output.
  std::basic_string<To> output(2 * input.size(), To{});
  std::size_t used = 0;
  while (!input.empty()) {
    char* in = reinterpret_cast<char*>(const_cast<From*>(input.data()));
    char* out = reinterpret_cast<char*>(output.data() + used);
    std::size_t in_left = input.size() * sizeof(From);
    std::size_t out_left = (output.size() - used) * sizeof(To);
    ::iconv(handle, &in, &in_left, &out, &out_left);
    used = output.size() - out_left / sizeof(To);
    input.remove_prefix(input.size() - in_left / sizeof(From));
    if (input.empty()) break;
    output[used++] = substitute(input);
    SkipCharacter(input);
  }
  output.resize(used);
  return output;
}

}  // namespace

std::u16string Decode(std::string_view bytes, CodePage page) {
  if (page == CodePage::ShiftJis) {
    return Convert<char16_t>(kUtf16, kShiftJis, bytes, [](std::string_view rest) {
      return ShiftJisCharacterOr(kReplacementCharacter, rest);
    });
  }
  std::u16string text;
  text.reserve(bytes.size());
  if (page == CodePage::Windows1252) {
    for (const char byte : bytes) text += FromWindows1252(byte);
    return text;
  }
  while (!bytes.empty()) {
    AppendUtf16(text, TakeUtf8(bytes).character.value_or(kReplacementCharacter));
  }
  return text;
}

std::string Encode(std::u16string_view text, CodePage page) {
  if (page == CodePage::ShiftJis) {
    return Convert<char>(kShiftJis, kUtf16, text, [](std::u16string_view rest) {
      return ShiftJisByteOr(kUnmappable, rest);
    });
  }
  std::string bytes = TakeAscii(text);
  bytes.reserve(bytes.size() + text.size());
  while (!text.empty()) {
    const char32_t character = TakeUtf16(text);
    if (page == CodePage::Windows1252) {
      bytes += ToWindows1252(character);
    } else {
      AppendUtf8(bytes, IsSurrogate(character) ? kReplacementCharacter : character);
    }
  }
  return bytes;
}

bool FitsWindows1252(std::u16string_view text) {
  while (!text.empty()) {
    const char32_t character = TakeUtf16(text);
    if (character != kUnmappable && ToWindows1252(character) == kUnmappable) return false;
  }
  return true;
}

}  // namespace cux::platform
