#include "trailer/classes.h"

namespace cux {

ClassTable TrailerClasses() { return {}; }

}  // namespace cux
