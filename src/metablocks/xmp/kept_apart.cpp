#include "metablocks/xmp/kept_apart.h"

#include <algorithm>
#include <vector>

#include "metablocks/xmp/packet_scan.h"

namespace cux::metablocks::xmp {
namespace {

constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kXmp = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kXmpRights = "http://ns.adobe.com/xap/1.0/rights/";
constexpr std::string_view kPdf = "http://ns.adobe.com/pdf/1.3/";
constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExif = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kPng = "http://ns.adobe.com/png/1.0/";

/// Put behind the URI of a namespace, it makes one that the toolkit knows no alias in.
constexpr std::string_view kMaskedUri = "#cux.kept-apart";
constexpr std::string_view kDeclaration = "xmlns:";
/// Put in place of the scheme of a legacy name, it makes one that the toolkit leaves alone.
constexpr std::string_view kLegacyName = "uuid:";
constexpr std::string_view kMaskedLegacyName = "cux.kept-uuid:";
constexpr std::string_view kAboutAttribute = "rdf:about=";

using Name = ExpandedName;

/// A property, and the aliases that the toolkit registers for it.
struct AliasGroup {
  Name base;
  std::vector<Name> aliases;
};

const std::vector<AliasGroup>& AliasGroups() {
  static const std::vector<AliasGroup> groups = {
      {{kDc, "creator"},
       {{kXmp, "Author"},
        {kXmp, "Authors"},
        {kPdf, "Author"},
        {kPhotoshop, "Author"},
        {kTiff, "Artist"},
        {kPng, "Author"}}},
      {{kDc, "description"},
       {{kXmp, "Description"},
        {kPdf, "Subject"},
        {kPhotoshop, "Caption"},
        {kTiff, "ImageDescription"},
        {kPng, "Description"}}},
      {{kDc, "format"}, {{kXmp, "Format"}}},
      {{kDc, "subject"}, {{kXmp, "Keywords"}, {kPhotoshop, "Keywords"}}},
      {{kDc, "language"}, {{kXmp, "Locale"}}},
      {{kDc, "title"}, {{kXmp, "Title"}, {kPdf, "Title"}, {kPhotoshop, "Title"}, {kPng, "Title"}}},
      {{kDc, "rights"},
       {{kXmpRights, "Copyright"},
        {kPhotoshop, "Copyright"},
        {kTiff, "Copyright"},
        {kPng, "Copyright"}}},
      {{kXmp, "BaseURL"}, {{kPdf, "BaseURL"}}},
      {{kXmp, "CreateDate"},
       {{kPdf, "CreationDate"}, {kExif, "DateTimeDigitized"}, {kPng, "CreationTime"}}},
      {{kXmp, "CreatorTool"}, {{kPdf, "Creator"}, {kTiff, "Software"}, {kPng, "Software"}}},
      {{kXmp, "ModifyDate"}, {{kPdf, "ModDate"}, {kTiff, "DateTime"}, {kPng, "ModificationTime"}}},
      {{kXmpRights, "Marked"}, {{kPhotoshop, "Marked"}}},
      {{kXmpRights, "WebStatement"}, {{kPhotoshop, "WebStatement"}}},
  };
  return groups;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool Is(const Name& name, std::string_view uri, std::string_view local) {
  return name.uri == uri && name.local == local;
}

/// A change of the text: `length` bytes at `at` become `text`.
struct Edit {
  std::size_t at;
  std::size_t length;
  std::string text;
};

const WantedNames& AliasNames() {
  static const WantedNames names = [] {
    std::vector<Name> all;
    for (const AliasGroup& group : AliasGroups()) {
      all.insert(all.end(), group.aliases.begin(), group.aliases.end());
    }
    return WantedNames(std::move(all));
  }();
  return names;
}

/// The property that an alias stands for; nothing for a name that is no alias.
std::optional<Name> BaseOf(std::string_view uri, std::string_view local) {
  for (const AliasGroup& group : AliasGroups()) {
    if (std::ranges::any_of(group.aliases,
                            [&](const Name& alias) { return Is(alias, uri, local); })) {
      return group.base;
    }
  }
  return std::nullopt;
}

/// The masked names, each declared where it is used, so that nothing else in the packet changes.
std::string WithAliasesMasked(std::string_view packet, const std::vector<PropertyName>& names,
                              std::vector<KeptName>& kept) {
  std::vector<std::string_view> uris;
  std::vector<Edit> edits;
  std::vector<std::pair<u32, std::string>> declared;
  for (const PropertyName& property : names) {
    const std::optional<Name> base = BaseOf(property.uri, property.local);
    if (!base) continue;
    auto uri = std::ranges::find(uris, property.uri);
    if (uri == uris.end()) uri = uris.insert(uri, property.uri);
    const std::string prefix = std::string(kMaskedPrefix) + std::to_string(uri - uris.begin());
    const std::string masked = prefix + ':' + std::string(property.local);
    const std::string declaration =
        std::string(kDeclaration) + prefix + "=\"" + MaskedUri(property.uri) + '"';
    const std::string_view qualified = packet.substr(property.at, property.length);
    const auto is_kept = [&](const KeptName& name) {
      return name.uri == property.uri && name.local == property.local;
    };
    if (std::ranges::none_of(kept, is_kept)) {
      const std::size_t colon = qualified.find(':');
      kept.push_back(
          {std::string(property.uri), std::string(property.local),
           std::string(colon == std::string_view::npos ? "" : qualified.substr(0, colon)),
           std::string(base->uri), std::string(base->local)});
    }
    if (!property.is_attribute) {
      edits.push_back({property.at, property.length, masked + ' ' + declaration});
      if (property.end_at) edits.push_back({*property.end_at, property.length, masked});
    } else if (std::ranges::count(declared, std::pair{property.tag_at, prefix}) == 0) {
      // A tag declares a prefix once.
      declared.emplace_back(property.tag_at, prefix);
      edits.push_back({property.at, property.length, declaration + ' ' + masked});
    } else {
      edits.push_back({property.at, property.length, masked});
    }
  }
  std::ranges::sort(edits, std::ranges::greater{}, &Edit::at);
  std::string text(packet);
  for (const Edit& edit : edits) text.replace(edit.at, edit.length, edit.text);
  return text;
}

/// The prefix that a declaration in the text binds to `uri`, in either quote.
std::optional<std::string> PrefixOf(std::string_view packet, std::string_view uri) {
  for (const char quote : {'"', '\''}) {
    const std::string value = '=' + std::string(1, quote) + std::string(uri) + quote;
    for (std::size_t at = packet.find(value); at != std::string_view::npos;
         at = packet.find(value, at + 1)) {
      const std::size_t start = packet.rfind(kDeclaration, at);
      if (start == std::string_view::npos) continue;
      const std::string_view prefix =
          packet.substr(start + kDeclaration.size(), at - start - kDeclaration.size());
      if (prefix.find_first_of(" \t\r\n\"'") == std::string_view::npos) return std::string(prefix);
    }
  }
  return std::nullopt;
}

/// The uses of a prefix in a text that the toolkit has written, renamed.
std::string WithUsesRenamed(std::string packet, std::string_view from, std::string_view to) {
  // Where a qualified name can start: in a tag, and behind the space in front of an attribute.
  for (const std::string_view start : {"<", "</", " ", "\t", "\n"}) {
    ReplaceAll(packet, std::string(start) + std::string(from) + ':',
               std::string(start) + std::string(to) + ':');
  }
  return packet;
}

/// The rdf:about value that starts with `scheme`, in either quote.
std::vector<std::string> AboutValues(std::string_view scheme) {
  return {std::string(kAboutAttribute) + '"' + std::string(scheme),
          std::string(kAboutAttribute) + '\'' + std::string(scheme)};
}

}  // namespace

KeptApart KeepApart(const ColonPlaces& places) {
  const std::string_view packet = places.Text();
  bool has_legacy_name = false;
  for (std::size_t at = 0;
       !has_legacy_name && (at = places.Find(kAboutAttribute, at)) != packet.npos; ++at) {
    const std::string_view value = packet.substr(at + kAboutAttribute.size());
    has_legacy_name = (value.starts_with('"') || value.starts_with('\'')) &&
                      value.substr(1).starts_with(kLegacyName);
  }
  KeptApart kept;
  // Most packets hold no alias, which the names in their text show at less cost than an outline.
  if (!has_legacy_name && !MayNameAnyOf(places, AliasNames())) return kept;
  const std::vector<PropertyName> names = OutlineOf(packet).properties;
  const bool has_alias = std::ranges::any_of(names, [](const PropertyName& property) {
    return BaseOf(property.uri, property.local).has_value();
  });
  if (!has_alias && !has_legacy_name) return kept;

  std::string text = WithAliasesMasked(packet, names, kept.names);
  if (has_legacy_name) {
    const std::vector<std::string> legacy = AboutValues(kLegacyName);
    const std::vector<std::string> mask = AboutValues(kMaskedLegacyName);
    for (std::size_t i = 0; i < legacy.size(); ++i) ReplaceAll(text, legacy[i], mask[i]);
  }
  kept.packet = std::move(text);
  return kept;
}

std::optional<KeptName> AsKeptAlias(std::string_view uri, std::string_view local,
                                    std::string_view prefix) {
  const std::optional<Name> base = BaseOf(uri, local);
  if (!base) return std::nullopt;
  return KeptName{std::string(uri), std::string(local), std::string(prefix), std::string(base->uri),
                  std::string(base->local)};
}

std::string MaskedUri(std::string_view uri) { return std::string(uri) + std::string(kMaskedUri); }

bool IsMaskedUri(std::string_view uri) { return uri.ends_with(kMaskedUri); }

std::string WithNamesUnmasked(std::string packet, const std::vector<KeptName>& names) {
  for (const KeptName& name : names) {
    const std::string masked_uri = MaskedUri(name.uri);
    const std::optional<std::string> masked = PrefixOf(packet, masked_uri);
    // Done already, for another name of the namespace.
    if (!masked) continue;
    const std::string declaration =
        ' ' + std::string(kDeclaration) + *masked + "=\"" + masked_uri + '"';
    const std::size_t at = packet.find(declaration);
    if (at == std::string::npos) continue;
    // Under the prefix that the text has for the namespace, else under the stored one. Only where
    // the text binds that to another would the masked prefix have to stay, with the namespace.
    std::optional<std::string> prefix = PrefixOf(packet, name.uri);
    if (prefix) {
      packet.erase(at, declaration.size());
    } else {
      const bool is_free =
          !name.prefix.empty() &&
          packet.find(std::string(kDeclaration) + name.prefix + '=') == std::string::npos;
      prefix = is_free ? name.prefix : *masked;
      packet.replace(at, declaration.size(),
                     ' ' + std::string(kDeclaration) + *prefix + "=\"" + name.uri + '"');
    }
    if (*prefix != *masked) packet = WithUsesRenamed(std::move(packet), *masked, *prefix);
  }
  const std::vector<std::string> legacy = AboutValues(kLegacyName);
  const std::vector<std::string> mask = AboutValues(kMaskedLegacyName);
  for (std::size_t i = 0; i < legacy.size(); ++i) ReplaceAll(packet, mask[i], legacy[i]);
  return packet;
}

std::string WithPrefixRenamed(std::string packet, std::string_view from, std::string_view to) {
  const std::string declaration(kDeclaration);
  if (packet.find(declaration + std::string(to) + '=') != std::string::npos) return packet;
  ReplaceAll(packet, declaration + std::string(from) + '=', declaration + std::string(to) + '=');
  return WithUsesRenamed(std::move(packet), from, to);
}

}  // namespace cux::metablocks::xmp
