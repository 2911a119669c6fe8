#include "raw1/classes.h"

namespace cux {

ClassTable Raw1Classes() { return {}; }

}  // namespace cux
