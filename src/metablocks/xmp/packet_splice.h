#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "metablocks/xmp/toolkit.h"

// The toolkit repairs what it parses, and writes what it repaired: a legacy rdf:about, a time
// without a date, a language it cannot find, a text where it expects an array. Other programs read
// the packet as it was stored. So an edit writes anew only the top-level properties that it
// touched, and leaves every other byte of the packet where it was.

namespace cux::metablocks::xmp {

/// The stored packet with each property that the model's edits touched taken from `serialised`,
/// the toolkit's text of the whole model, and removed where the model no longer holds it. Both in
/// UTF-8. Nothing where the stored text has no place for them.
std::optional<std::string> Spliced(std::string_view stored, std::string_view serialised,
                                   const Model& model);

/// Where the padding of a packet starts: the white space in front of its trailer, or its end when
/// it has none. It ends where the trailer starts.
struct PaddingPlace {
  std::size_t at;
  std::size_t end;
};
PaddingPlace PaddingOf(std::string_view packet);

}  // namespace cux::metablocks::xmp
