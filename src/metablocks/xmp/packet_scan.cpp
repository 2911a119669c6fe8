#include "metablocks/xmp/packet_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/io/byte_order.h"
#include "runtime/text/conversions.h"

namespace cux::metablocks::xmp {
namespace {

constexpr u8 kFirstNonAscii = 0x80;
constexpr u8 kUtf8MarkStart = 0xEF;
constexpr u8 kBigEndianMarkStart = 0xFE;

/// What may hold anything that looks like a tag: comments, character data and instructions.
constexpr std::pair<std::string_view, std::string_view> kOpaqueSections[] = {
    {"!--", "-->"}, {"![CDATA[", "]]>"}, {"?", "?>"}};

/// Under a prefix of their own, which hides none that the packet has declared further out.
constexpr std::string_view kMetadataStartTag = "<cux.x:xmpmeta xmlns:cux.x='adobe:ns:meta/'>";
constexpr std::string_view kMetadataEndTag = "</cux.x:xmpmeta>";

/// Where in each pair of bytes a UTF-16 packet has the low one.
std::size_t LowByteOf(std::string_view utf16) {
  return utf16[0] == 0 || static_cast<u8>(utf16[0]) == kBigEndianMarkStart ? 1 : 0;
}

/// The ASCII characters of a UTF-16 text, which are all that markup is made of; others become '_'.
std::string AsciiOf(std::string_view utf16) {
  const std::size_t low = LowByteOf(utf16);
  std::string ascii(utf16.size() / 2, '_');
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (utf16[2 * i + 1 - low] == 0) ascii[i] = utf16[2 * i + low];
  }
  return ascii;
}

std::string InEncodingOf(std::string_view packet, std::string_view ascii) {
  if (IsUtf8Packet(packet)) return std::string(ascii);
  const std::size_t low = LowByteOf(packet);
  std::string utf16(2 * ascii.size(), '\0');
  for (std::size_t i = 0; i < ascii.size(); ++i) utf16[2 * i + low] = ascii[i];
  return utf16;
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

/// Drops all up to and including the next tag that opens or closes an element, and returns that
/// tag. It is empty when there is none.
std::string_view TakeTag(std::string_view& text) {
  while (SkipPast(text, "<")) {
    const char* const start = text.data() - 1;
    const bool found = text.starts_with('/') ? SkipPast(text, ">")
                                             : !SkipOpaqueSection(text) && SkipStartTag(text);
    if (found) return {start, text.data()};
  }
  return {};
}

bool IsEndTag(std::string_view tag) { return tag.starts_with("</"); }

/// Of a start tag, under any prefix.
bool OpensRdf(std::string_view tag) {
  const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n>"));
  return name == "<RDF" || name.ends_with(":RDF");
}

bool MarkupNestsTooDeeply(std::string_view text) {
  u32 depth = 0;
  for (std::string_view tag; !(tag = TakeTag(text)).empty();) {
    if (IsEndTag(tag)) {
      if (depth > 0) --depth;
    } else if (++depth > kMaxNesting) {
      return true;
    }
  }
  return false;
}

/// The first RDF element with its tags; empty when there is none.
std::string_view RdfElementOf(std::string_view text) {
  const char* start = nullptr;
  u32 depth = 0;
  for (std::string_view tag; !(tag = TakeTag(text)).empty();) {
    if (IsEndTag(tag)) {
      if (start && --depth == 0) return {start, text.data()};
    } else if (start || OpensRdf(tag)) {
      if (depth++ == 0) start = tag.data();
    }
  }
  return {};
}

/// Drops all up to the value of the next language attribute. Returns whether there is one.
bool SkipToLanguage(std::string_view& text) {
  if (!SkipPast(text, kLanguageQualifier)) return false;
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n=\"'"), text.size()));
  return true;
}

/// Language tags know no case.
bool StartsWithLanguage(std::string_view text, std::string_view language) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return std::ranges::equal(text.substr(0, language.size()), language, {}, lower);
}

/// Where the attributes of start tags name `language`.
std::vector<std::size_t> PlacesOfLanguage(std::string_view markup, std::string_view language) {
  std::vector<std::size_t> places;
  for (std::string_view text = markup; SkipPast(text, "<");) {
    if (SkipOpaqueSection(text)) continue;
    const char* const start = text.data();
    SkipStartTag(text);
    for (std::string_view tag(start, text.data()); SkipToLanguage(tag);) {
      if (StartsWithLanguage(tag, language)) places.push_back(tag.data() - markup.data());
    }
  }
  return places;
}

/// The two languages are of one length.
std::string WithLanguageRenamed(std::string packet, std::string_view from, std::string_view to) {
  const bool is_utf8 = IsUtf8Packet(packet);
  const std::string ascii = is_utf8 ? std::string() : AsciiOf(packet);
  const std::string name = InEncodingOf(packet, to);
  const std::size_t unit = name.size() / to.size();
  for (const std::size_t place : PlacesOfLanguage(is_utf8 ? packet : ascii, from)) {
    packet.replace(place * unit, name.size(), name);
  }
  return packet;
}

}  // namespace

bool IsUtf8Packet(std::string_view packet) {
  if (packet.size() < 2) return true;
  const u8 first = static_cast<u8>(packet[0]);
  return first < kFirstNonAscii ? first != 0 && packet[1] != 0 : first == kUtf8MarkStart;
}

std::optional<std::string> Utf32AsUtf8(std::string_view packet) {
  constexpr std::size_t kUnit = sizeof(char32_t);
  constexpr char32_t kMark = 0xFEFF;
  constexpr char32_t kLastCharacter = 0x10FFFF;
  constexpr char32_t kFirstSurrogate = 0xD800;
  constexpr char32_t kLastSurrogate = 0xDFFF;
  if (packet.size() < kUnit || packet.size() % kUnit != 0) return std::nullopt;
  const ByteView bytes = AsBytes(packet);
  const auto unit_at = [&](std::size_t at, ByteOrder order) {
    return LoadInt<u32>(bytes, at, order);
  };
  // The mark, or markup that starts with an ASCII character.
  const auto opens = [&](ByteOrder order) {
    const char32_t first = unit_at(0, order);
    return first == kMark || (first != 0 && first < kFirstNonAscii);
  };
  std::optional<ByteOrder> order;
  for (const ByteOrder candidate : {kBigEndian, kLittleEndian}) {
    if (opens(candidate)) order = candidate;
  }
  if (!order) return std::nullopt;

  constexpr char32_t kFirstOfPlane1 = 0x10000;
  constexpr unsigned kSurrogateBits = 10;
  constexpr char32_t kSurrogateMask = (1U << kSurrogateBits) - 1;
  constexpr char16_t kFirstLowSurrogate = 0xDC00;
  std::u16string utf16;
  utf16.reserve(packet.size() / kUnit);
  for (std::size_t at = 0; at < packet.size(); at += kUnit) {
    const char32_t c = unit_at(at, *order);
    if (c > kLastCharacter || (c >= kFirstSurrogate && c <= kLastSurrogate)) return std::nullopt;
    if (c < kFirstOfPlane1) {
      utf16 += static_cast<char16_t>(c);
    } else {
      utf16 += static_cast<char16_t>(kFirstSurrogate + ((c - kFirstOfPlane1) >> kSurrogateBits));
      utf16 += static_cast<char16_t>(kFirstLowSurrogate + ((c - kFirstOfPlane1) & kSurrogateMask));
    }
  }
  return ToUtf8Text(utf16);
}

Namespaces DeclaredNamespaces(std::string_view packet) {
  constexpr std::string_view kDeclaration = "xmlns:";
  const std::string ascii = IsUtf8Packet(packet) ? std::string() : AsciiOf(packet);
  std::string_view text = ascii.empty() ? packet : ascii;
  Namespaces namespaces;
  while (SkipPast(text, kDeclaration)) {
    const std::size_t equals = text.find('=');
    const std::size_t quote = text.find_first_of("\"'", equals);
    if (quote == std::string_view::npos) break;
    const std::string_view prefix = text.substr(0, text.find_first_of(" \t\r\n=", 0));
    const std::size_t end = text.find(text[quote], quote + 1);
    if (end == std::string_view::npos) break;
    namespaces.emplace(prefix, text.substr(quote + 1, end - quote - 1));
    text.remove_prefix(end + 1);
  }
  return namespaces;
}

bool NestsTooDeeply(std::string_view packet) {
  return IsUtf8Packet(packet) ? MarkupNestsTooDeeply(packet)
                              : MarkupNestsTooDeeply(AsciiOf(packet));
}

std::optional<std::string> WithMetadataElement(std::string_view packet) {
  const bool is_utf8 = IsUtf8Packet(packet);
  const std::string ascii = is_utf8 ? std::string() : AsciiOf(packet);
  const std::string_view markup = is_utf8 ? packet : ascii;
  const std::string_view rdf = RdfElementOf(markup);
  if (rdf.empty()) return std::nullopt;

  const std::size_t unit = is_utf8 ? sizeof(char) : sizeof(char16_t);
  const std::size_t start = rdf.data() - markup.data();
  std::string wrapped(packet);
  wrapped.insert((start + rdf.size()) * unit, InEncodingOf(packet, kMetadataEndTag));
  wrapped.insert(start * unit, InEncodingOf(packet, kMetadataStartTag));
  return wrapped;
}

bool MayNameOtherLanguages(std::string_view packet) {
  if (!IsUtf8Packet(packet)) return true;
  while (SkipToLanguage(packet)) {
    if (!packet.starts_with(kDefaultLanguage)) return true;
  }
  return false;
}

std::string WithDefaultLanguageMasked(std::string_view packet) {
  return WithLanguageRenamed(std::string(packet), kDefaultLanguage, kMaskedDefaultLanguage);
}

std::string WithDefaultLanguageUnmasked(std::string packet) {
  return WithLanguageRenamed(std::move(packet), kMaskedDefaultLanguage, kDefaultLanguage);
}

}  // namespace cux::metablocks::xmp
