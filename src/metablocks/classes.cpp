#include "metablocks/classes.h"

#include "metablocks/iptc/iptc_parser.h"
#include "metablocks/psir/psir_parser.h"
#include "metablocks/xmp/xmp_parser.h"

namespace cux {

ClassTable MetablockClasses() {
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxXMPParser>(ClassId::XMPParser),
      PublicClass<CuxIPTCParser>(ClassId::IPTCParser),
      PublicClass<CuxPSIRParser>(ClassId::PSIRParser),
  };
  return kRows;
}

}  // namespace cux
