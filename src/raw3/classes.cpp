#include "raw3/classes.h"

namespace cux {

ClassTable Raw3Classes() { return {}; }

}  // namespace cux
