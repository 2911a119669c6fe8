#pragma once

#include "harness/input.h"
#include "runtime/value/values.h"

namespace cux::fuzz {

/// A number of elements: mostly few, sometimes around what a segment or a packet takes.
u32 ChooseCount(Script& script);

ValueShape ChooseShape(Script& script);

/// A value of this shape, in which a text scalar's count is its length. Empty for the types Empty
/// and Object.
Ref<CuxVariant_i> ChooseValue(Script& script, const ValueShape& shape);

}  // namespace cux::fuzz
