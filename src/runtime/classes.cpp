#include "runtime/classes.h"

namespace cux {

ClassTable RuntimeClasses() { return {}; }

}  // namespace cux
