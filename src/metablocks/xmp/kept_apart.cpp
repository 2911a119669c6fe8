#include "metablocks/xmp/kept_apart.h"

#include <algorithm>
#include <span>
#include <vector>

#include "metablocks/xmp/packet_scan.h"

namespace cux::metablocks::xmp {
namespace {

constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kXmp = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kXmpRights = "http://ns.adobe.com/xap/1.0/rights/";
constexpr std::string_view kXmpMm = "http://ns.adobe.com/xap/1.0/mm/";
constexpr std::string_view kPdf = "http://ns.adobe.com/pdf/1.3/";
constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kExif = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kPng = "http://ns.adobe.com/png/1.0/";

/// Put behind the URI of a namespace, it makes one that the toolkit knows no alias in.
constexpr std::string_view kMaskedUri = "#cux.kept-apart";
/// Put in place of the scheme of a legacy name, it makes one that the toolkit leaves alone.
constexpr std::string_view kLegacyName = "uuid:";
constexpr std::string_view kMaskedLegacyName = "cux.kept-uuid:";
constexpr std::string_view kAboutAttribute = "rdf:about=";

struct Name {
  std::string_view uri;
  std::string_view local;
};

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

/// The namespaces that hold properties which aliases stand for; no mask may part those.
bool HoldsBases(std::string_view uri) { return uri == kXmp || uri == kXmpRights; }

bool IsNameEnd(char c) { return std::string_view(" \t\r\n=/>").find(c) != std::string_view::npos; }
bool IsNameStart(char c) { return std::string_view(" \t\r\n<").find(c) != std::string_view::npos; }

/// Whether the text names the property, as an element or an attribute, under any of its prefixes.
bool Names(std::string_view packet, const Namespaces& declared, const Name& name) {
  for (const auto& [prefix, uri] : declared) {
    if (uri != name.uri) continue;
    const std::string qualified = prefix + ':' + std::string(name.local);
    for (std::size_t at = packet.find(qualified); at != std::string_view::npos;
         at = packet.find(qualified, at + 1)) {
      const std::size_t end = at + qualified.size();
      if (at > 0 && IsNameStart(packet[at - 1]) && end < packet.size() && IsNameEnd(packet[end])) {
        return true;
      }
    }
  }
  return false;
}

/// Puts the mask behind each quoted value that is exactly `uri`.
void MaskUri(std::string& packet, std::string_view uri) {
  for (const char quote : {'"', '\''}) {
    const std::string value = quote + std::string(uri) + quote;
    for (std::size_t at = packet.find(value); at != std::string::npos;
         at = packet.find(value, at + value.size() + kMaskedUri.size())) {
      packet.insert(at + 1 + uri.size(), kMaskedUri);
    }
  }
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

/// The rdf:about value that starts with `scheme`, in either quote.
std::vector<std::string> AboutValues(std::string_view scheme) {
  return {std::string(kAboutAttribute) + '"' + std::string(scheme),
          std::string(kAboutAttribute) + '\'' + std::string(scheme)};
}

}  // namespace

std::optional<KeptApart> KeepApart(std::string_view packet) {
  const Namespaces declared = DeclaredNamespaces(packet);
  KeptApart kept{std::string(packet)};
  bool masked = false;
  std::vector<std::string_view> masked_uris;
  for (const AliasGroup& group : AliasGroups()) {
    std::vector<const Name*> present;
    if (Names(packet, declared, group.base)) present.push_back(&group.base);
    for (const Name& alias : group.aliases) {
      if (Names(packet, declared, alias)) present.push_back(&alias);
    }
    if (present.size() < 2) continue;
    for (const Name* name : present) {
      if (name == &group.base) continue;
      if (HoldsBases(name->uri)) {
        kept.is_frozen = true;
      } else if (std::ranges::count(masked_uris, name->uri) == 0) {
        masked_uris.push_back(name->uri);
      }
    }
  }
  for (const std::string_view uri : masked_uris) MaskUri(kept.packet, uri);
  masked = !masked_uris.empty();

  // The toolkit makes a legacy name the instance id, in place of the one that is there.
  const Name instance_id = {kXmpMm, "InstanceID"};
  if (Names(packet, declared, instance_id)) {
    const std::vector<std::string> legacy = AboutValues(kLegacyName);
    const std::vector<std::string> mask = AboutValues(kMaskedLegacyName);
    for (std::size_t i = 0; i < legacy.size(); ++i) {
      if (kept.packet.find(legacy[i]) == std::string::npos) continue;
      ReplaceAll(kept.packet, legacy[i], mask[i]);
      masked = true;
    }
  }
  if (!masked && !kept.is_frozen) return std::nullopt;
  return kept;
}

std::string WithNamesUnmasked(std::string packet) {
  for (const char quote : {'"', '\''}) {
    ReplaceAll(packet, std::string(kMaskedUri) + quote, std::string(1, quote));
  }
  const std::vector<std::string> legacy = AboutValues(kLegacyName);
  const std::vector<std::string> mask = AboutValues(kMaskedLegacyName);
  for (std::size_t i = 0; i < legacy.size(); ++i) ReplaceAll(packet, mask[i], legacy[i]);
  return packet;
}

}  // namespace cux::metablocks::xmp

namespace cux::metablocks::xmp {

std::string WithPrefixRenamed(std::string packet, std::string_view from, std::string_view to) {
  const std::string declaration = "xmlns:";
  if (packet.find(declaration + std::string(to) + '=') != std::string::npos) return packet;
  ReplaceAll(packet, declaration + std::string(from) + '=', declaration + std::string(to) + '=');
  // Where a qualified name can start: in a tag, and behind the space in front of an attribute.
  for (const std::string_view start : {"<", "</", " ", "\t", "\n"}) {
    ReplaceAll(packet, std::string(start) + std::string(from) + ':',
               std::string(start) + std::string(to) + ':');
  }
  return packet;
}

}  // namespace cux::metablocks::xmp
