#include "movie/classes.h"

namespace cux {

ClassTable MovieClasses() { return {}; }

}  // namespace cux
