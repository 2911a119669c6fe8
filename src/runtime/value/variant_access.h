#pragma once

#include "cux/variant.h"
#include "runtime/object/boundary.h"

// A variant's accessors by type code, so that code can be written once for all types.

namespace cux {

template <class T>
struct VariantAccessors {
  using Element = T;

  Result (CuxVariant_i::*set)(T);
  Result (CuxVariant_i::*get)(T*);
  Result (CuxVariant_i::*set_array)(const T*, u32);
  Result (CuxVariant_i::*get_array)(const T**, u32*);
};

#define CUX_ACCESSORS(Name, T)                                                           \
  VariantAccessors<T> {                                                                  \
    &CuxVariant_i::Set##Name, &CuxVariant_i::Get##Name, &CuxVariant_i::Set##Name##Array, \
        &CuxVariant_i::Get##Name##Array                                                  \
  }

inline constexpr auto kTextAccessors = CUX_ACCESSORS(Text, const char16_t*);
inline constexpr auto kObjectAccessors = CUX_ACCESSORS(Object, CuxUnknown_i*);

/// Calls `visit` with the accessors of a type whose elements are plain numbers or bytes. Any other
/// type fails with ParseResultBadValueType.
template <class Visitor>
auto VisitNumberType(VariantType type, Visitor&& visit) {
  // clang-format off
  switch (type) {
    case VariantType::Byte:      return visit(CUX_ACCESSORS(Byte, u8));
    case VariantType::Short:     return visit(CUX_ACCESSORS(Short, u16));
    case VariantType::Long:      return visit(CUX_ACCESSORS(Long, u32));
    case VariantType::Rational:  return visit(CUX_ACCESSORS(Rational, u64));
    case VariantType::SByte:     return visit(CUX_ACCESSORS(SByte, i8));
    case VariantType::Undefined: return visit(CUX_ACCESSORS(Undefined, u8));
    case VariantType::SShort:    return visit(CUX_ACCESSORS(SShort, i16));
    case VariantType::SLong:     return visit(CUX_ACCESSORS(SLong, i32));
    case VariantType::SRational: return visit(CUX_ACCESSORS(SRational, i64));
    case VariantType::Float:     return visit(CUX_ACCESSORS(Float, float));
    case VariantType::Double:    return visit(CUX_ACCESSORS(Double, double));
    case VariantType::ULongLong: return visit(CUX_ACCESSORS(ULongLong, u64));
    case VariantType::LongLong:  return visit(CUX_ACCESSORS(LongLong, i64));
    default:                     Fail(ParseResultBadValueType);
  }
  // clang-format on
}

#undef CUX_ACCESSORS

}  // namespace cux
