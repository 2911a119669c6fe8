/*
 * Ties the XMP, IPTC and PSIR parsers to the class ids under which they are published, in one
 * table fixed at compile time.
 */
#include "metablocks/classes.h"

#include "metablocks/iptc/iptc_parser.h"
#include "metablocks/psir/psir_parser.h"
#include "metablocks/xmp/xmp_parser.h"

namespace cux {

ClassTable MetablockClasses() {
  using namespace metablocks;
  static constexpr ClassRow kRows[] = {
      PublicClass<xmp::CuxXMPParser>(ClassId::XMPParser),
      PublicClass<iptc::CuxIPTCParser>(ClassId::IPTCParser),
      PublicClass<psir::CuxPSIRParser>(ClassId::PSIRParser),
  };
  return kRows;
}

}  // namespace cux
