#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metablocks/xmp/packet_scan.h"

// The toolkit takes some pairs of names for one property: an alias and the property it stands for,
// such as exif:DateTimeDigitized for xmp:CreateDate. It also takes a legacy rdf:about="uuid:..."
// for xmpMM:InstanceID. It renames an alias that stands alone, and of a pair that a packet holds it
// keeps one and drops the other, so readers that look for a name would lose its value; a legacy
// name it drops, and makes it the instance id where there is none. So before the toolkit sees a
// packet, each alias moves to a namespace of its own, one for each namespace of aliases, and a
// legacy name is masked; a text that the toolkit writes is given the names as they were stored.

namespace cux::metablocks::xmp {

/// An alias that the toolkit holds as a top-level property in the masked namespace of its own one.
struct KeptName {
  std::string uri;
  std::string local;
  /// The prefix of its name in the packet.
  std::string prefix;
  /// The property that it stands for.
  std::string base_uri;
  std::string base_local;
};

/// A top-level property by its name.
struct PropertyKey {
  std::string uri;
  std::string local;

  bool operator==(const PropertyKey&) const = default;
};
using PropertyKeys = std::vector<PropertyKey>;

struct KeptApart {
  /// What the toolkit is to parse; nothing when that is the packet itself.
  std::optional<std::string> packet;
  std::vector<KeptName> names;
};

/// Of a packet in UTF-8.
KeptApart KeepApart(const ColonPlaces& packet);

/// An alias of this name kept apart; nothing when the toolkit knows no such alias.
std::optional<KeptName> AsKeptAlias(std::string_view uri, std::string_view local,
                                    std::string_view prefix);

/// Of the masked namespaces in the packet that the toolkit parses, followed by a number.
constexpr std::string_view kMaskedPrefix = "cux.kept";

/// The namespace in which the toolkit holds the aliases of `uri` that are kept apart.
std::string MaskedUri(std::string_view uri);
bool IsMaskedUri(std::string_view uri);

/// A packet that the toolkit has written from one that KeepApart masked, with its names as stored.
std::string WithNamesUnmasked(std::string packet, const std::vector<KeptName>& names);

/// A packet that the toolkit has written, with the prefix `from` renamed to `to`; as it is when
/// the packet declares `to` already. The toolkit gives a namespace the prefix that it first met it
/// with in the process, and a masked namespace one of its own.
std::string WithPrefixRenamed(std::string packet, std::string_view from, std::string_view to);

}  // namespace cux::metablocks::xmp
