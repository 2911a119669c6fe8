#pragma once

#include "runtime/value/values.h"

namespace cux {

/// The bytes, at position 0, of a value that stands for a whole block: Byte or Undefined data, or
/// an object that answers `Interface`. Any other type gives ParseResultBadValueType.
template <class Interface>
Ref<CuxMemoryStream_i> BlockSourceOf(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  if (shape.type == VariantType::Object) {
    return ObjectToStream(*Query<CuxBaseBlockParse_i>(*ObjectOf<Interface>(value)));
  }
  Require(shape.IsBytes(), ParseResultBadValueType);
  return VariantToStream(value);
}

}  // namespace cux
