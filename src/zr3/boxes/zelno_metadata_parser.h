#pragma once

#include "zr3/boxes/atom_parser.h"
#include "zr3/tree/trial.h"

namespace cux::zr3 {

/// What the boxes of a list may take when they grow.
enum class Room {
  Box,  ///< The bytes of the list.
  /// Also room elsewhere in the file, while no track or table of offsets holds on to the places of
  /// its boxes; a save then lays the file out anew.
  File,
};

/// The boxes in one of the maker's metadata boxes, or the previews: a set after which they would
/// not fit where the save puts them is refused.
class CuxZRXZelnoMetadataParser : public CuxZRXAtomParser {
 public:
  CuxZRXZelnoMetadataParser(const Range& range, Nesting nesting, Room room = Room::Box)
      : CuxZRXAtomParser(range, nesting), room_(room) {}

  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

 private:
  bool MayOutgrowItsBytes() const;

  const Room room_;
  Trial<CuxZRXAtomParser> trial_;
};

}  // namespace cux::zr3
