#include "tiff/classes.h"

namespace cux {

ClassTable TiffClasses() { return {}; }

}  // namespace cux
