#include "metablocks/classes.h"

namespace cux {

ClassTable MetablockClasses() { return {}; }

}  // namespace cux
