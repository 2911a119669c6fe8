#include "metablocks/xmp/packet_scan.h"

#include <algorithm>
#include <array>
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

/// A set of bytes to look for, as std::string_view::find_first_of takes it but with a table, which
/// costs a load for each byte rather than a search of the set.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (const char c : bytes) members_[static_cast<u8>(c)] = true;
  }

  constexpr bool Contains(char c) const { return members_[static_cast<u8>(c)]; }
  std::size_t FindIn(std::string_view text, std::size_t from = 0) const {
    return Find(text, from, true);
  }
  std::size_t FindNotIn(std::string_view text, std::size_t from = 0) const {
    return Find(text, from, false);
  }

 private:
  std::size_t Find(std::string_view text, std::size_t from, bool member) const {
    for (std::size_t at = from; at < text.size(); ++at) {
      if (members_[static_cast<u8>(text[at])] == member) return at;
    }
    return text.npos;
  }

  std::array<bool, 256> members_ = {};
};

constexpr ByteSet kTagNameEnds(" \t\r\n>");
constexpr ByteSet kNameEnds(" \t\r\n/>");
constexpr ByteSet kAttributeNameEnds(" \t\r\n=/>");
constexpr ByteSet kDeclaredPrefixEnds(" \t\r\n=");
constexpr ByteSet kSpaceBytes(" \t\r\n");
constexpr std::string_view kQuoteBytes = "\"'";
constexpr ByteSet kQuotes(kQuoteBytes);
constexpr ByteSet kBeforeLanguage(" \t\r\n=\"'");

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
  const std::size_t at = FindText(text, end);
  const bool found = at != std::string_view::npos;
  text.remove_prefix(found ? at + end.size() : text.size());
  return found;
}

bool SkipOpaqueSection(std::string_view& text) {
  // Each starts with '!' or '?', which most tags do not.
  if (!text.starts_with('!') && !text.starts_with('?')) return false;
  for (const auto& [start, end] : kOpaqueSections) {
    if (!text.starts_with(start)) continue;
    text.remove_prefix(start.size());
    SkipPast(text, end);
    return true;
  }
  return false;
}

enum class TagEnd { Open, Empty, Missing };

/// Drops the rest of a start tag, whose quoted values may hold ">".
TagEnd SkipStartTag(std::string_view& text) {
  constexpr ByteSet kStops("\"'>");
  for (std::size_t at = 0; (at = kStops.FindIn(text, at)) != text.npos;) {
    if (text[at] == '>') {
      const bool is_empty = at > 0 && text[at - 1] == '/';
      text.remove_prefix(at + 1);
      return is_empty ? TagEnd::Empty : TagEnd::Open;
    }
    at = text.find(text[at], at + 1);
    if (at == text.npos) break;
    ++at;
  }
  text = {};
  return TagEnd::Missing;
}

struct Tag {
  std::string_view text;
  bool is_empty_element;
};

/// Drops all up to and including the next tag of an element, and returns that tag.
std::optional<Tag> TakeAnyTag(std::string_view& text) {
  while (SkipPast(text, "<")) {
    const char* const start = text.data() - 1;
    if (text.starts_with('/')) {
      if (SkipPast(text, ">")) return Tag{{start, text.data()}, false};
    } else if (!SkipOpaqueSection(text)) {
      const TagEnd end = SkipStartTag(text);
      if (end != TagEnd::Missing) return Tag{{start, text.data()}, end == TagEnd::Empty};
    }
  }
  return std::nullopt;
}

/// Drops all up to and including the next tag that opens or closes an element, and returns that
/// tag. It is empty when there is none.
std::string_view TakeTag(std::string_view& text) {
  for (std::optional<Tag> tag; (tag = TakeAnyTag(text));) {
    if (!tag->is_empty_element) return tag->text;
  }
  return {};
}

bool IsEndTag(std::string_view tag) { return tag.starts_with("</"); }

/// Of a start tag, under any prefix.
bool OpensRdf(std::string_view tag) {
  const std::string_view name = tag.substr(0, kTagNameEnds.FindIn(tag));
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
  text.remove_prefix(std::min(kBeforeLanguage.FindNotIn(text), text.size()));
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

constexpr char32_t kMark = 0xFEFF;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstOfPlane1 = 0x10000;
constexpr unsigned kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1U << kSurrogateBits) - 1;

bool IsSurrogate(char32_t c) { return c >= kFirstSurrogate && c <= kLastSurrogate; }

/// The byte order in which a text of these units opens with the mark or with markup, which starts
/// with an ASCII character.
template <class Unit>
std::optional<ByteOrder> OpeningOrder(ByteView bytes) {
  if (bytes.size() < sizeof(Unit) || bytes.size() % sizeof(Unit) != 0) return std::nullopt;
  for (const ByteOrder order : {kBigEndian, kLittleEndian}) {
    const char32_t first = LoadInt<Unit>(bytes, 0, order);
    if (first == kMark || (first != 0 && first < kFirstNonAscii)) return order;
  }
  return std::nullopt;
}

/// A text in UTF-8 whose XML declaration names another encoding does not parse.
std::string WithUtf8Declared(std::string text) {
  constexpr std::string_view kXmlDeclaration = "<?xml";
  constexpr std::string_view kUtf8 = "UTF-8";
  if (!text.starts_with(kXmlDeclaration)) return text;
  const std::size_t end = text.find("?>");
  const std::size_t name = text.find("encoding");
  const std::size_t quote = text.find_first_of("\"'", name);
  const std::size_t close = quote == std::string::npos ? quote : text.find(text[quote], quote + 1);
  if (end == std::string::npos || close == std::string::npos || close > end) return text;
  return text.replace(quote + 1, close - quote - 1, kUtf8);
}

constexpr std::string_view kRdfUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlns = "xmlns";

/// Whether the colon at `colon` stands behind "xmlns", as in a declaration of a prefix.
bool IsBehindXmlns(std::string_view text, std::size_t colon) {
  // The byte in front of the colon turns most places away before a comparison.
  return colon >= kXmlns.size() && text[colon - 1] == kXmlns.back() &&
         text.substr(colon - kXmlns.size(), kXmlns.size()) == kXmlns;
}

struct Attribute {
  std::string_view name;
  std::string_view value;
};

/// Of a start tag.
std::string_view NameOf(std::string_view tag) {
  return tag.substr(1, kNameEnds.FindIn(tag, 1) - 1);
}

/// Calls `visit(attribute)` for those of a start tag, as far as they are well formed.
template <class Visit>
void ForEachAttribute(std::string_view tag, Visit&& visit) {
  std::string_view rest = tag.substr(1 + NameOf(tag).size());
  for (;;) {
    rest.remove_prefix(std::min(kSpaceBytes.FindNotIn(rest), rest.size()));
    const std::size_t name_end = kAttributeNameEnds.FindIn(rest);
    const std::size_t quote = kQuotes.FindIn(rest, name_end);
    if (name_end == 0 || quote == std::string_view::npos) break;
    const std::size_t end = rest.find(rest[quote], quote + 1);
    if (end == std::string_view::npos) break;
    visit(Attribute{rest.substr(0, name_end), rest.substr(quote + 1, end - quote - 1)});
    rest.remove_prefix(end + 1);
  }
}

std::vector<Attribute> AttributesOf(std::string_view tag) {
  std::vector<Attribute> attributes;
  ForEachAttribute(tag, [&](const Attribute& attribute) { attributes.push_back(attribute); });
  return attributes;
}

/// The prefix, empty when there is none, and the local name.
std::pair<std::string_view, std::string_view> Split(std::string_view qualified) {
  const std::size_t colon = qualified.find(':');
  if (colon == std::string_view::npos) return {{}, qualified};
  return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

/// The namespaces that are bound where the scan stands, the innermost last.
class Scopes {
 public:
  std::size_t Depth() const { return bindings_.size(); }
  const Bindings& All() const { return bindings_; }
  void Leave(std::size_t depth) { bindings_.resize(depth); }

  void Enter(const std::vector<Attribute>& attributes) {
    for (const Attribute& attribute : attributes) {
      const auto [prefix, local] = Split(attribute.name);
      if (prefix.empty() && local == kXmlns) bindings_.emplace_back("", attribute.value);
      if (prefix == kXmlns) bindings_.emplace_back(local, attribute.value);
    }
  }

  /// Of the element or attribute name `qualified`; an attribute without a prefix has none.
  std::optional<std::string_view> UriOf(std::string_view qualified, bool is_attribute) const {
    const std::string_view prefix = Split(qualified).first;
    if ((is_attribute && prefix.empty()) || prefix == kXmlns || prefix == "xml") {
      return std::nullopt;
    }
    return UriIn(bindings_, prefix);
  }

 private:
  Bindings bindings_;
};

/// What an element is to the scan for top-level properties.
enum class Role { Other, Rdf, Description, Property };

constexpr std::size_t kBytesPerColon = 20;
constexpr std::size_t kFirstColons = 256;

}  // namespace

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from) {
  const auto is_alphanumeric = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (needle.size() == 1) return text.find(needle.front(), from);
  const std::size_t anchor = std::ranges::find_if_not(needle, is_alphanumeric) - needle.begin();
  if (anchor == 0 || anchor == needle.size()) return text.find(needle, from);
  // The bytes on either side of the anchor turn most of its places away before a comparison.
  const std::size_t after = anchor + 1 < needle.size() ? anchor + 1 : anchor;
  for (std::size_t at = from + anchor; (at = text.find(needle[anchor], at)) != text.npos; ++at) {
    const std::size_t start = at - anchor;
    if (text[at - 1] != needle[anchor - 1] || start + after >= text.size() ||
        text[start + after] != needle[after]) {
      continue;
    }
    if (text.substr(start).starts_with(needle)) return start;
  }
  return text.npos;
}

ColonPlaces::ColonPlaces(std::string_view text) : text_(text) {
  Require(std::in_range<u32>(text.size()), ParseResultTooLarge);
  // Markup has some colon in twenty bytes; a vector that starts with room for a small packet's does
  // not grow many times over.
  places_.reserve(std::min(text.size() / kBytesPerColon, kFirstColons));
  for (std::size_t at = text.find(':'); at != text.npos; at = text.find(':', at + 1)) {
    places_.push_back(static_cast<u32>(at));
  }
}

std::size_t ColonPlaces::Find(std::string_view needle, std::size_t from) const {
  const std::size_t anchor = needle.find(':');
  // The bytes on either side of the colon turn most places away before a comparison.
  const std::size_t before = anchor > 0 ? anchor - 1 : anchor;
  const std::size_t after = anchor + 1 < needle.size() ? anchor + 1 : anchor;
  for (auto place = std::ranges::lower_bound(places_, from + anchor); place != places_.end();
       ++place) {
    const std::size_t start = *place - anchor;
    if (text_[start + before] != needle[before] || start + after >= text_.size() ||
        text_[start + after] != needle[after]) {
      continue;
    }
    if (text_.substr(start).starts_with(needle)) return start;
  }
  return text_.npos;
}

bool IsUtf8Packet(std::string_view packet) {
  if (packet.size() < 2) return true;
  const u8 first = static_cast<u8>(packet[0]);
  return first < kFirstNonAscii ? first != 0 && packet[1] != 0 : first == kUtf8MarkStart;
}

std::optional<std::string> WideAsUtf8(std::string_view packet) {
  if (IsUtf8Packet(packet)) return std::nullopt;
  const ByteView bytes = AsBytes(packet);
  std::u16string utf16;
  if (const std::optional<ByteOrder> order = OpeningOrder<u32>(bytes)) {
    utf16.reserve(packet.size() / sizeof(u32));
    for (std::size_t at = 0; at < packet.size(); at += sizeof(u32)) {
      const char32_t c = LoadInt<u32>(bytes, at, *order);
      if (c > kLastCharacter || IsSurrogate(c)) return std::nullopt;
      if (c < kFirstOfPlane1) {
        utf16 += static_cast<char16_t>(c);
      } else {
        utf16 += static_cast<char16_t>(kFirstSurrogate + ((c - kFirstOfPlane1) >> kSurrogateBits));
        utf16 +=
            static_cast<char16_t>(kFirstLowSurrogate + ((c - kFirstOfPlane1) & kSurrogateMask));
      }
    }
  } else if (const std::optional<ByteOrder> order16 = OpeningOrder<u16>(bytes)) {
    utf16.resize(packet.size() / sizeof(u16));
    for (std::size_t i = 0; i < utf16.size(); ++i) {
      utf16[i] = LoadInt<u16>(bytes, i * sizeof(u16), *order16);
    }
    // Each high surrogate is followed by a low one, and each low one follows a high one.
    for (std::size_t i = 0; i < utf16.size(); ++i) {
      const bool is_high = IsSurrogate(utf16[i]) && utf16[i] < kFirstLowSurrogate;
      const bool is_paired = i + 1 < utf16.size() && utf16[i + 1] >= kFirstLowSurrogate &&
                             utf16[i + 1] <= kLastSurrogate;
      if (IsSurrogate(utf16[i]) && !(is_high && is_paired)) return std::nullopt;
      if (is_high) ++i;
    }
  } else {
    return std::nullopt;
  }
  return WithUtf8Declared(ToUtf8Text(utf16));
}

std::string AboutAttributeValue(const ColonPlaces& places) {
  constexpr std::string_view kAbout = "rdf:about=";
  const std::string_view packet = places.Text();
  const std::size_t at = places.Find(kAbout);
  if (at == std::string_view::npos || at + kAbout.size() >= packet.size()) return {};
  const std::size_t start = at + kAbout.size();
  const char quote = packet[start];
  const std::size_t end = packet.find(quote, start + 1);
  if ((quote != '"' && quote != '\'') || end == std::string_view::npos) return {};
  const std::string_view value = packet.substr(start + 1, end - start - 1);
  if (value.empty() || value.starts_with("uuid:")) return {};
  return std::string(packet.substr(start, end + 1 - start));
}

namespace {

/// Of a text in ASCII or UTF-8.
Namespaces DeclaredIn(const ColonPlaces& places) {
  constexpr std::string_view kDeclaration = "xmlns:";
  const std::string_view packet = places.Text();
  Namespaces namespaces;
  // A declaration's value may hold what looks like another.
  std::size_t at = 0;
  for (const std::size_t colon : places.All()) {
    if (colon < at + kXmlns.size() || !IsBehindXmlns(packet, colon)) continue;
    at = colon - kXmlns.size();
    const std::string_view text = packet.substr(at + kDeclaration.size());
    const std::size_t equals = text.find('=');
    const std::size_t quote = kQuotes.FindIn(text, equals);
    if (quote == std::string_view::npos) break;
    const std::string_view prefix = text.substr(0, kDeclaredPrefixEnds.FindIn(text));
    const std::size_t end = text.find(text[quote], quote + 1);
    if (end == std::string_view::npos) break;
    namespaces.emplace(prefix, text.substr(quote + 1, end - quote - 1));
    at += kDeclaration.size() + end + 1;
  }
  return namespaces;
}

}  // namespace

Namespaces DeclaredNamespaces(std::string_view packet) {
  if (IsUtf8Packet(packet)) return DeclaredIn(ColonPlaces(packet));
  const std::string ascii = AsciiOf(packet);
  return DeclaredIn(ColonPlaces(ascii));
}

Namespaces DeclaredNamespaces(const ColonPlaces& packet) {
  return IsUtf8Packet(packet.Text()) ? DeclaredIn(packet) : DeclaredNamespaces(packet.Text());
}

bool NestsTooDeeply(std::string_view packet) {
  // Each level opens at a '<' of its own, and a count of them costs far less than a walk of the
  // tags: most packets have fewer than the limit.
  u32 opened = 0;
  for (std::size_t at = packet.find('<'); at != packet.npos && opened <= kMaxNesting;
       at = packet.find('<', at + 1)) {
    ++opened;
  }
  if (opened <= kMaxNesting) return false;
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

bool MayNameOtherLanguages(const ColonPlaces& places) {
  const std::string_view packet = places.Text();
  if (!IsUtf8Packet(packet)) return true;
  for (std::size_t at = 0; (at = places.Find(kLanguageQualifier, at)) != packet.npos;) {
    std::string_view language = packet.substr(at + kLanguageQualifier.size());
    language.remove_prefix(std::min(kBeforeLanguage.FindNotIn(language), language.size()));
    if (!language.starts_with(kDefaultLanguage)) return true;
    at = language.data() - packet.data();
  }
  return false;
}

std::string WithDefaultLanguageMasked(std::string_view packet) {
  return WithLanguageRenamed(std::string(packet), kDefaultLanguage, kMaskedDefaultLanguage);
}

std::string WithDefaultLanguageUnmasked(std::string packet) {
  return WithLanguageRenamed(std::move(packet), kMaskedDefaultLanguage, kDefaultLanguage);
}

std::optional<std::string_view> UriIn(const Bindings& bindings, std::string_view prefix) {
  for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding) {
    if (binding->first == prefix) return binding->second;
  }
  return std::nullopt;
}

Outline OutlineOf(std::string_view packet) {
  Outline outline;
  std::vector<PropertyName>& names = outline.properties;
  Scopes scopes;
  struct Open {
    Role role;
    std::size_t depth;
    std::optional<std::size_t> index;
  };
  std::vector<Open> open;
  const auto position = [&](std::string_view part) {
    return Narrow<u32>(part.data() - packet.data());
  };
  const auto add = [&](std::string_view qualified, std::string_view uri, std::string_view tag,
                       u32 end, bool is_attribute) {
    names.push_back({uri, Split(qualified).second, position(qualified),
                     Narrow<u32>(qualified.size()), std::nullopt, position(tag), end,
                     Narrow<u32>(outline.descriptions.size() - 1), is_attribute});
  };

  std::string_view text = packet;
  for (std::optional<Tag> tag; (tag = TakeAnyTag(text));) {
    const u32 tag_end = position(tag->text) + Narrow<u32>(tag->text.size());
    if (IsEndTag(tag->text)) {
      if (open.empty()) continue;
      if (open.back().index && open.back().role == Role::Property) {
        PropertyName& property = names[*open.back().index];
        property.end_at = position(tag->text) + 2;
        property.end = tag_end;
      }
      if (open.back().index && open.back().role == Role::Description) {
        outline.descriptions[*open.back().index].end_tag_at = position(tag->text);
      }
      scopes.Leave(open.back().depth);
      open.pop_back();
      continue;
    }
    const std::size_t depth = scopes.Depth();
    const std::vector<Attribute> attributes = AttributesOf(tag->text);
    scopes.Enter(attributes);
    const std::string_view name = NameOf(tag->text);
    const std::optional<std::string_view> uri = scopes.UriOf(name, false);
    const std::string_view local = Split(name).second;
    const Role parent = open.empty() ? Role::Other : open.back().role;
    Role role = Role::Other;
    if (uri == kRdfUri && local == "RDF") {
      role = Role::Rdf;
    } else if (parent == Role::Rdf && uri == kRdfUri && local == "Description") {
      role = Role::Description;
    } else if (parent == Role::Description) {
      role = Role::Property;
    }

    std::optional<std::size_t> index;
    if (role == Role::Property && uri) {
      index = names.size();
      add(name, *uri, tag->text, tag_end, false);
    }
    if (role == Role::Description) {
      index = outline.descriptions.size();
      outline.descriptions.push_back(
          {name, position(tag->text), tag_end, std::nullopt, scopes.All()});
      for (const Attribute& attribute : attributes) {
        const std::optional<std::string_view> of = scopes.UriOf(attribute.name, true);
        const u32 value_end = position(attribute.value) + Narrow<u32>(attribute.value.size()) + 1;
        if (of && *of != kRdfUri) add(attribute.name, *of, tag->text, value_end, true);
      }
    }
    if (tag->is_empty_element) {
      scopes.Leave(depth);
    } else {
      open.push_back({role, depth, index});
    }
  }
  return outline;
}

namespace {

/// A name in a tag starts behind one of these or behind a quote.
constexpr std::string_view kPrefixBoundBytes = "< \t\r\n=/>:";
constexpr ByteSet kPrefixBounds(kPrefixBoundBytes);

bool IsNameEnd(std::string_view text, std::size_t at) {
  return at == text.size() || kAttributeNameEnds.Contains(text[at]);
}

/// The values of declarations, each in the quotes behind its name, as ForEachAttribute takes it.
/// One that ends behind a later declaration is not looked for again from there, so that the
/// declarations of a packet whose quotes do not close are read once.
class DeclarationValues {
 public:
  explicit DeclarationValues(std::string_view packet) : packet_(packet) {}

  /// Of a declaration whose name ends at `at`; nothing for one whose value does not end.
  std::optional<std::string_view> Behind(std::size_t at) {
    if (searched_from_ > at || at > quote_) {
      searched_from_ = at;
      quote_ = kQuotes.FindIn(packet_, at);
      close_ = quote_ == packet_.npos ? quote_ : packet_.find(packet_[quote_], quote_ + 1);
    }
    if (close_ == packet_.npos) return std::nullopt;
    return packet_.substr(quote_ + 1, close_ - quote_ - 1);
  }

 private:
  std::string_view packet_;
  std::size_t searched_from_ = std::string_view::npos;
  std::size_t quote_ = 0;
  std::size_t close_ = 0;
};

/// Texts by their length first, so that a search among them compares the bytes of those of the
/// same length alone.
bool IsShorterOrLess(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

/// Whether a local name of `names` stands from `at` on, whole.
bool HasLocalAt(std::string_view text, std::size_t at, std::span<const ExpandedName> names) {
  const std::string_view rest = text.substr(at);
  // The first byte turns most names away before a comparison.
  return !rest.empty() && std::ranges::any_of(names, [&](const ExpandedName& name) {
    return rest.front() == name.local.front() && rest.starts_with(name.local) &&
           IsNameEnd(text, at + name.local.size());
  });
}

/// The prefixes that declarations anywhere in a packet bind to the namespace of a wanted name; the
/// default namespace has the empty prefix. Most packets bind one or two such prefixes, if any, and
/// few declare a default namespace, which is read only where a name without a prefix is wanted.
class WantedBindings {
 public:
  WantedBindings(const ColonPlaces& places, const WantedNames& names)
      : packet_(places.Text()), names_(names) {
    constexpr ByteSet kPrefixEnds(" \t\r\n=/>:");
    for (const std::size_t colon : places.All()) {
      if (!IsBehindXmlns(packet_, colon)) continue;
      const std::size_t end = std::min(kPrefixEnds.FindIn(packet_, colon + 1), packet_.size());
      // A prefix with a colon in it is none that a name can have.
      if (end == packet_.size() || packet_[end] != ':') {
        Add(packet_.substr(colon + 1, end - colon - 1), values_.Behind(end));
      }
    }
    Index();
  }

  /// A declaration whose value does not end puts every prefix in doubt.
  bool IsInDoubt() const { return is_in_doubt_; }
  /// False where the byte in front of a colon shows that no bound prefix stands there.
  bool MayEndPrefix(char c) const { return may_end_prefix_[static_cast<u8>(c)]; }

  /// Whether the text from `at` on holds the whole local name of a wanted name, in a namespace
  /// that the prefix is bound to; or every prefix is in doubt.
  bool NamesAt(std::string_view prefix, std::size_t at) {
    if (prefix.empty() && !defaults_read_) {
      if (!names_.IsLocalAt(packet_, at)) return false;
      ReadDefaults();
    }
    if (is_in_doubt_) return true;
    const auto precedes = [](const Binding& binding, std::string_view other) {
      return IsShorterOrLess(binding.prefix, other);
    };
    for (auto binding = std::lower_bound(bound_.begin(), bound_.end(), prefix, precedes);
         binding != bound_.end() && binding->prefix == prefix; ++binding) {
      if (HasLocalAt(packet_, at, binding->names)) return true;
    }
    return false;
  }

 private:
  struct Binding {
    std::string_view prefix;
    /// The wanted names in the namespace that it binds the prefix to.
    std::span<const ExpandedName> names;
  };

  void Add(std::string_view prefix, std::optional<std::string_view> uri) {
    if (!uri) {
      is_in_doubt_ = true;
    } else if (const std::span<const ExpandedName> in = names_.In(*uri); !in.empty()) {
      bound_.push_back({prefix, in});
    }
  }

  void ReadDefaults() {
    defaults_read_ = true;
    for (std::size_t at = 0; (at = packet_.find(kXmlns, at)) != packet_.npos; ++at) {
      const std::size_t end = at + kXmlns.size();
      if (IsNameEnd(packet_, end)) Add({}, values_.Behind(end));
    }
    Index();
  }

  /// Readies the bindings for NamesAt.
  void Index() {
    // A packet may declare one prefix many times.
    if (bound_.size() > 1) Deduplicate();
    for (const Binding& binding : bound_) {
      if (!binding.prefix.empty()) may_end_prefix_[static_cast<u8>(binding.prefix.back())] = true;
    }
    // The empty prefix stands in front of a colon where a name starts, and may be the default one.
    for (const std::string_view starts : {kPrefixBoundBytes, kQuoteBytes}) {
      for (const char c : starts) may_end_prefix_[static_cast<u8>(c)] = true;
    }
  }

  void Deduplicate() {
    std::ranges::sort(bound_, [](const Binding& a, const Binding& b) {
      return a.prefix != b.prefix ? IsShorterOrLess(a.prefix, b.prefix)
                                  : a.names.data() < b.names.data();
    });
    bound_.erase(std::unique(bound_.begin(), bound_.end(),
                             [](const Binding& a, const Binding& b) {
                               return a.prefix == b.prefix && a.names.data() == b.names.data();
                             }),
                 bound_.end());
  }

  std::string_view packet_;
  const WantedNames& names_;
  DeclarationValues values_{packet_};
  std::vector<Binding> bound_;
  std::array<bool, 256> may_end_prefix_ = {};
  bool defaults_read_ = false;
  bool is_in_doubt_ = false;
};

}  // namespace

WantedNames::WantedNames(std::vector<ExpandedName> names) : names_(std::move(names)) {
  std::ranges::sort(names_, {}, &ExpandedName::uri);
  for (auto first = names_.begin(); first != names_.end();) {
    const auto end = std::ranges::find_if(
        first, names_.end(), [&](const ExpandedName& name) { return name.uri != first->uri; });
    namespaces_.emplace_back(first, end);
    first = end;
  }
  for (const ExpandedName& name : names_) starts_[static_cast<u8>(name.local.front())] = true;
}

bool WantedNames::IsLocalAt(std::string_view text, std::size_t at) const {
  return at < text.size() && starts_[static_cast<u8>(text[at])] && HasLocalAt(text, at, names_);
}

std::span<const ExpandedName> WantedNames::In(std::string_view uri) const {
  const auto in = std::ranges::find(namespaces_, uri, [](auto names) { return names.front().uri; });
  return in == namespaces_.end() ? std::span<const ExpandedName>() : *in;
}

bool MayNameAnyOf(const ColonPlaces& places, const WantedNames& names) {
  WantedBindings bindings(places, names);
  const std::string_view packet = places.Text();
  // A name in a tag starts behind one of the bounds or behind a quote, and its prefix ends at its
  // first colon; so its prefix is one of those between the quotes in front of its colon.
  const auto names_behind = [&](std::size_t colon) {
    if (colon == 0) return false;
    if (!bindings.MayEndPrefix(packet[colon - 1])) return false;
    for (std::size_t start = colon; start > 0; --start) {
      const char c = packet[start - 1];
      const bool is_bound = kPrefixBounds.Contains(c);
      if ((is_bound || kQuotes.Contains(c)) &&
          bindings.NamesAt(packet.substr(start, colon - start), colon + 1)) {
        return true;
      }
      if (is_bound) return false;
    }
    return false;
  };
  // An element without a prefix is in the default namespace.
  const auto names_without_prefix = [&] {
    for (std::size_t at = packet.find('<'); at != packet.npos; at = packet.find('<', at + 1)) {
      if (bindings.NamesAt({}, at + 1)) return true;
    }
    return false;
  };
  return bindings.IsInDoubt() || std::ranges::any_of(places.All(), names_behind) ||
         names_without_prefix();
}

std::vector<std::string_view> PrefixesUsedIn(std::string_view markup) {
  std::vector<std::string_view> prefixes;
  const auto note = [&](std::string_view qualified) {
    const std::string_view prefix = Split(qualified).first;
    if (prefix.empty() || prefix == kXmlns || prefix == "xml") return;
    if (std::ranges::find(prefixes, prefix) == prefixes.end()) prefixes.push_back(prefix);
  };
  for (std::optional<Tag> tag; (tag = TakeAnyTag(markup));) {
    if (IsEndTag(tag->text)) continue;
    note(NameOf(tag->text));
    ForEachAttribute(tag->text, [&](const Attribute& attribute) { note(attribute.name); });
  }
  return prefixes;
}

}  // namespace cux::metablocks::xmp
