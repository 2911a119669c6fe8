#include "bitmap/classes.h"

namespace cux {

ClassTable BitmapClasses() { return {}; }

}  // namespace cux
