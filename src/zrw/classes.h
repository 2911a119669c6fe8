#pragma once

#include "runtime/object/class_table.h"

namespace cux {

/// This folder's rows of the class table.
ClassTable ZrwClasses();

}  // namespace cux
