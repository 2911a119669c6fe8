#pragma once

#include "cux/class_ids.h"
#include "paths/parsers/root_parser.h"

namespace cux {

/// The root of a TIFF structure, be it a file of its own or data inside another file: the header,
/// the chain of IFDs and the optional-data trailer.
///
/// A derived root overrides CreateIfdParser, and interface operations such as RemoveAt.
class CuxTIFFParser : public HostableRootParser {
 public:
  CuxTIFFParser() : HostableRootParser(kFormatTiff) {}

 protected:
  /// A new, attached IFD of this root's class: NewChild(its class id). It also serves IFDs that are
  /// set from a value.
  virtual Ref<Block> CreateIfdParser() { return NewChild(ClassId::IFDBlockParser); }
};

}  // namespace cux
