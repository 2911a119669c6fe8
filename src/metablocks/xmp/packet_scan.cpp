#include "metablocks/xmp/packet_scan.h"

#include <string>
#include <utility>

namespace cux::xmp {
namespace {

constexpr u8 kFirstNonAscii = 0x80;
constexpr u8 kUtf8MarkStart = 0xEF;
constexpr u8 kBigEndianMarkStart = 0xFE;

/// What may hold anything that looks like a tag: comments, character data and instructions.
constexpr std::pair<std::string_view, std::string_view> kOpaqueSections[] = {
    {"!--", "-->"}, {"![CDATA[", "]]>"}, {"?", "?>"}};

/// The ASCII characters of a UTF-16 text, which are all that markup is made of; others become '_'.
std::string AsciiOf(std::string_view utf16) {
  const bool big_endian = utf16[0] == 0 || static_cast<u8>(utf16[0]) == kBigEndianMarkStart;
  std::string ascii(utf16.size() / 2, '_');
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const char high = utf16[2 * i + (big_endian ? 0 : 1)];
    if (high == 0) ascii[i] = utf16[2 * i + (big_endian ? 1 : 0)];
  }
  return ascii;
}

/// Drops all up to and including `end`. Without one it drops everything and returns false.
bool SkipPast(std::string_view& text, std::string_view end) {
  const std::size_t at = text.find(end);
  const bool found = at != std::string_view::npos;
  text.remove_prefix(found ? at + end.size() : text.size());
  return found;
}

bool SkipOpaqueSection(std::string_view& text) {
  for (const auto& [start, end] : kOpaqueSections) {
    if (!text.starts_with(start)) continue;
    text.remove_prefix(start.size());
    SkipPast(text, end);
    return true;
  }
  return false;
}

/// Drops the rest of a start tag, whose quoted values may hold ">". Returns whether the element
/// stays open.
bool SkipStartTag(std::string_view& text) {
  char previous = 0;
  while (!text.empty()) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '>') return previous != '/';
    if (c == '"' || c == '\'') SkipPast(text, {&c, 1});
    previous = c;
  }
  return false;
}

bool MarkupNestsTooDeeply(std::string_view text) {
  u32 depth = 0;
  while (SkipPast(text, "<")) {
    if (text.starts_with('/')) {
      if (depth > 0) --depth;
    } else if (!SkipOpaqueSection(text) && SkipStartTag(text) && ++depth > kMaxNesting) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsUtf8Packet(std::string_view packet) {
  if (packet.size() < 2) return true;
  const u8 first = static_cast<u8>(packet[0]);
  return first < kFirstNonAscii ? first != 0 && packet[1] != 0 : first == kUtf8MarkStart;
}

bool NestsTooDeeply(std::string_view packet) {
  return IsUtf8Packet(packet) ? MarkupNestsTooDeeply(packet)
                              : MarkupNestsTooDeeply(AsciiOf(packet));
}

}  // namespace cux::xmp
