#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/types.h"

// What has to be known of a packet's bytes that the toolkit does not tell: before it sees them,
// and where an edit is to go into them.

namespace cux::metablocks::xmp {

/// The toolkit recurses once for each level of elements, so deeper packets are refused.
constexpr u32 kMaxNesting = 256;

constexpr std::string_view kLanguageQualifier = "xml:lang";
constexpr std::string_view kDefaultLanguage = "x-default";
/// As long as x-default, and the tag of no language.
constexpr std::string_view kMaskedDefaultLanguage = "x~default";

/// Judged by the first two bytes.
bool IsUtf8Packet(std::string_view packet);

/// As std::string_view::find, but it looks first for the needle's first byte that is no letter or
/// digit: a long value holds runs of letters that would stop a search for its first byte at each.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0);

/// A text with the places of its colons. Most names that are looked for before a parse have a
/// colon behind their prefix, and markup holds far fewer colons than letters: each read walks these
/// places, which are found once, rather than searching the text again.
class ColonPlaces {
 public:
  explicit ColonPlaces(std::string_view text);

  std::string_view Text() const { return text_; }
  std::span<const u32> All() const { return places_; }
  /// As FindText, for a needle that holds a colon.
  std::size_t Find(std::string_view needle, std::size_t from = 0) const;

 private:
  std::string_view text_;
  /// Four bytes for each colon, which a packet's length leaves room for.
  std::vector<u32> places_;
};

/// A packet in UTF-16 or UTF-32 of either byte order, with or without its mark, in UTF-8, with an
/// XML declaration that names UTF-8; nothing for one in an 8-bit encoding or with a unit that is no
/// character. The toolkit reads no UTF-32, and a packet must be in UTF-8 to be kept apart.
std::optional<std::string> WideAsUtf8(std::string_view packet);

/// A name that a packet gives one of its top-level properties: a child element or a property
/// attribute of an rdf:Description in rdf:RDF. It points into the packet.
struct PropertyName {
  std::string_view uri;
  std::string_view local;
  /// Where the qualified name stands, and how long it is.
  u32 at;
  u32 length;
  /// Where it stands in the end tag; nothing for an attribute or an empty element.
  std::optional<u32> end_at;
  /// Where the tag that holds it starts.
  u32 tag_at;
  /// Behind the last byte of the element, or of the attribute's value in its quotes.
  u32 end;
  /// The rdf:Description that holds it, as an index of Outline::descriptions.
  u32 description;
  bool is_attribute;
};

/// Prefixes and their URIs, the innermost binding of a prefix last.
using Bindings = std::vector<std::pair<std::string_view, std::string_view>>;

/// The URI that the bindings give a prefix.
std::optional<std::string_view> UriIn(const Bindings& bindings, std::string_view prefix);

/// An rdf:Description in rdf:RDF.
struct DescriptionPlace {
  std::string_view name;
  u32 at;
  /// Behind its start tag.
  u32 content_at;
  /// Where its end tag starts; nothing for an empty element.
  std::optional<u32> end_tag_at;
  /// Those in scope within it.
  Bindings bindings;
};

/// Where a packet in UTF-8 holds its top-level properties, each in the order of the text.
struct Outline {
  std::vector<PropertyName> properties;
  std::vector<DescriptionPlace> descriptions;
};
Outline OutlineOf(std::string_view packet);

/// A name in a namespace.
struct ExpandedName {
  std::string_view uri;
  std::string_view local;
};

/// Names to look for in packets, by namespace; no local name is empty.
class WantedNames {
 public:
  explicit WantedNames(std::vector<ExpandedName> names);
  // It holds views of its own names.
  WantedNames(const WantedNames&) = delete;
  WantedNames& operator=(const WantedNames&) = delete;

  /// Those in the namespace, none for a namespace that holds none.
  std::span<const ExpandedName> In(std::string_view uri) const;
  /// Whether the text from `at` on holds the whole local name of one of them.
  bool IsLocalAt(std::string_view text, std::size_t at) const;

 private:
  std::vector<ExpandedName> names_;
  /// The first bytes of their local names.
  std::array<bool, 256> starts_ = {};
  /// The names of each namespace, side by side in `names_`. There are few namespaces, and most URIs
  /// that a packet declares are of another length than theirs.
  std::vector<std::span<const ExpandedName>> namespaces_;
};

/// Whether the packet may name an element, or an attribute with a prefix, that is one of `names`:
/// the text holds its local name behind a prefix, and a declaration anywhere binds that prefix to
/// its namespace. It reads the declarations and the names in the text and so costs far less than
/// an outline, which it answers for: where it says no, the outline has no such name.
bool MayNameAnyOf(const ColonPlaces& packet, const WantedNames& names);

/// The prefixes of the names of elements and attributes in a piece of markup, but xml and xmlns.
std::vector<std::string_view> PrefixesUsedIn(std::string_view markup);

/// URIs by prefix.
using Namespaces = std::map<std::string, std::string, std::less<>>;

/// The namespaces that a packet, in UTF-16 or an 8-bit encoding, binds to prefixes. The first
/// binding of a prefix counts.
Namespaces DeclaredNamespaces(std::string_view packet);
Namespaces DeclaredNamespaces(const ColonPlaces& packet);

/// The first rdf:about value, in its quotes as written, where the toolkit keeps it as the name of
/// the tree: not empty, and no legacy "uuid:" name, which it turns into the instance id.
std::string AboutAttributeValue(const ColonPlaces& packet);

/// Whether the elements of a packet, in UTF-16 or an 8-bit encoding, nest beyond kMaxNesting.
bool NestsTooDeeply(std::string_view packet);

/// The packet with an x:xmpmeta element around its first RDF element, if it has one.
std::optional<std::string> WithMetadataElement(std::string_view packet);

/// False only if x-default is the one language that the packet names, or it names none.
bool MayNameOtherLanguages(const ColonPlaces& packet);

/// The packet with x-default, where an attribute names it as a language, turned into its mask.
std::string WithDefaultLanguageMasked(std::string_view packet);
/// The reverse, for a packet that the toolkit has written.
std::string WithDefaultLanguageUnmasked(std::string packet);

}  // namespace cux::metablocks::xmp
