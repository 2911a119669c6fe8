#include "paths/classes.h"

namespace cux {

ClassTable FrameworkClasses() { return {}; }

}  // namespace cux
