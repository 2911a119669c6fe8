#pragma once

#include "raw3/boxes/atom_parser.h"
#include "raw3/tree/trial.h"

namespace cux::raw3 {

/// The boxes in one of the maker's metadata boxes, which never grows: a set after which they would
/// not fit is refused.
class CuxZRXZelnoMetadataParser : public CuxZRXAtomParser {
 public:
  using CuxZRXAtomParser::CuxZRXAtomParser;

  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

 private:
  Trial<CuxZRXAtomParser> trial_;
};

}  // namespace cux::raw3
