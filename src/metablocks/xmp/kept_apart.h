#pragma once

#include <optional>
#include <string>
#include <string_view>

// The toolkit takes some pairs of names for one property: an alias and the property it stands for,
// such as exif:DateTimeDigitized for xmp:CreateDate. It also takes a legacy rdf:about="uuid:..."
// for xmpMM:InstanceID. Where a packet holds both of such a pair, the toolkit keeps one and drops
// the other. So before the toolkit sees such a packet, the alias's namespace and the legacy name
// are masked in its text, and a text that the toolkit writes is unmasked.

namespace cux::metablocks::xmp {

struct KeptApart {
  /// What the toolkit is to parse.
  std::string packet;
  /// A pair whose alias stands in a namespace that also holds properties that others stand for,
  /// which the mask would part from those. The packet can be read, but not edited.
  bool is_frozen = false;
};

/// Nothing when the packet, which is in UTF-8, holds no such pair.
std::optional<KeptApart> KeepApart(std::string_view packet);

/// A packet that the toolkit has written from one that KeepApart masked, with its names as stored.
std::string WithNamesUnmasked(std::string packet);

/// A packet that the toolkit has written, with the prefix `from` renamed to `to`; as it is when
/// the packet declares `to` already. The toolkit gives a namespace the prefix that it first met it
/// with in the process, and a masked namespace one of its own.
std::string WithPrefixRenamed(std::string packet, std::string_view from, std::string_view to);

}  // namespace cux::metablocks::xmp
