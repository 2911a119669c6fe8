#include "jpeg/classes.h"

namespace cux {

ClassTable JpegClasses() { return {}; }

}  // namespace cux
