#pragma once

#include <cstdint>

#include "cux/unknown.h"

namespace cux {

/// What a variant's elements are. 1 to 12 are the TIFF field types. A rational keeps its numerator
/// in the high and its denominator in the low 32 bits.
enum class VariantType : std::uint16_t {
  Empty = 0,
  Byte = 1,
  Text = 2,
  Short = 3,
  Long = 4,
  Rational = 5,
  SByte = 6,
  Undefined = 7,
  SShort = 8,
  SLong = 9,
  SRational = 10,
  Float = 11,
  Double = 12,
  Object = 13,
  ULongLong = 14,
  LongLong = 15,
};

/// Added to the VariantType in the type code of an array.
constexpr std::uint16_t VariantArrayFlag = 0x1000;
/// The bits of a type code that hold the VariantType.
constexpr std::uint16_t VariantTypeMask = 0xFF;

/// One typed value: nothing, a number, a text, an object, or an array of one of these.
struct CuxVariant_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("B983D108-97D8-C44A-85D5-1381032C8C99");

  /// The VariantType, plus VariantArrayFlag for an array.
  virtual Result GetType(std::uint16_t* type) = 0;
  /// The number of elements: 0 when empty, 1 for a scalar.
  virtual Result GetCount(std::uint32_t* count) = 0;
  /// Sets this value into `destination`. An empty variant leaves it alone.
  virtual Result CopyTo(CuxVariant_i* destination) = 0;
  virtual Result Clone(CuxVariant_i** out) = 0;
  virtual Result Clear() = 0;

  // A setter replaces the value by a copy of its argument, or by a new reference to it. A null
  // pointer gives ResultNullArgument.
  virtual Result SetObject(CuxUnknown_i* value) = 0;
  virtual Result SetDouble(double value) = 0;
  virtual Result SetFloat(float value) = 0;
  virtual Result SetSRational(std::int64_t value) = 0;
  virtual Result SetSLong(std::int32_t value) = 0;
  virtual Result SetSShort(std::int16_t value) = 0;
  virtual Result SetSByte(std::int8_t value) = 0;
  virtual Result SetRational(std::uint64_t value) = 0;
  virtual Result SetLong(std::uint32_t value) = 0;
  virtual Result SetShort(std::uint16_t value) = 0;
  virtual Result SetText(const char16_t* value) = 0;
  virtual Result SetByte(std::uint8_t value) = 0;
  virtual Result SetLongLong(std::int64_t value) = 0;
  virtual Result SetULongLong(std::uint64_t value) = 0;
  virtual Result SetUndefined(std::uint8_t value) = 0;

  // An empty array still needs a pointer that is not null. A text array cannot be empty.
  virtual Result SetObjectArray(CuxUnknown_i* const* values, std::uint32_t count) = 0;
  virtual Result SetDoubleArray(const double* values, std::uint32_t count) = 0;
  virtual Result SetFloatArray(const float* values, std::uint32_t count) = 0;
  virtual Result SetSRationalArray(const std::int64_t* values, std::uint32_t count) = 0;
  virtual Result SetSLongArray(const std::int32_t* values, std::uint32_t count) = 0;
  virtual Result SetSShortArray(const std::int16_t* values, std::uint32_t count) = 0;
  virtual Result SetSByteArray(const std::int8_t* values, std::uint32_t count) = 0;
  virtual Result SetRationalArray(const std::uint64_t* values, std::uint32_t count) = 0;
  virtual Result SetLongArray(const std::uint32_t* values, std::uint32_t count) = 0;
  virtual Result SetShortArray(const std::uint16_t* values, std::uint32_t count) = 0;
  virtual Result SetTextArray(const char16_t* const* values, std::uint32_t count) = 0;
  virtual Result SetByteArray(const std::uint8_t* values, std::uint32_t count) = 0;
  virtual Result SetLongLongArray(const std::int64_t* values, std::uint32_t count) = 0;
  virtual Result SetULongLongArray(const std::uint64_t* values, std::uint32_t count) = 0;
  virtual Result SetUndefinedArray(const std::uint8_t* values, std::uint32_t count) = 0;

  // A getter converts nothing: any other type than its own gives ResultNullArgument. Texts and
  // arrays stay the variant's and are valid until its value changes; only GetObject adds a
  // reference.
  virtual Result GetObject(CuxUnknown_i** value) = 0;
  virtual Result GetDouble(double* value) = 0;
  virtual Result GetFloat(float* value) = 0;
  virtual Result GetSRational(std::int64_t* value) = 0;
  virtual Result GetSLong(std::int32_t* value) = 0;
  virtual Result GetSShort(std::int16_t* value) = 0;
  virtual Result GetSByte(std::int8_t* value) = 0;
  virtual Result GetRational(std::uint64_t* value) = 0;
  virtual Result GetLong(std::uint32_t* value) = 0;
  virtual Result GetShort(std::uint16_t* value) = 0;
  virtual Result GetText(const char16_t** value) = 0;
  virtual Result GetByte(std::uint8_t* value) = 0;
  virtual Result GetLongLong(std::int64_t* value) = 0;
  virtual Result GetULongLong(std::uint64_t* value) = 0;
  virtual Result GetUndefined(std::uint8_t* value) = 0;

  virtual Result GetObjectArray(CuxUnknown_i* const** values, std::uint32_t* count) = 0;
  virtual Result GetDoubleArray(const double** values, std::uint32_t* count) = 0;
  virtual Result GetFloatArray(const float** values, std::uint32_t* count) = 0;
  virtual Result GetSRationalArray(const std::int64_t** values, std::uint32_t* count) = 0;
  virtual Result GetSLongArray(const std::int32_t** values, std::uint32_t* count) = 0;
  virtual Result GetSShortArray(const std::int16_t** values, std::uint32_t* count) = 0;
  virtual Result GetSByteArray(const std::int8_t** values, std::uint32_t* count) = 0;
  virtual Result GetRationalArray(const std::uint64_t** values, std::uint32_t* count) = 0;
  virtual Result GetLongArray(const std::uint32_t** values, std::uint32_t* count) = 0;
  virtual Result GetShortArray(const std::uint16_t** values, std::uint32_t* count) = 0;
  virtual Result GetTextArray(const char16_t* const** values, std::uint32_t* count) = 0;
  virtual Result GetByteArray(const std::uint8_t** values, std::uint32_t* count) = 0;
  virtual Result GetLongLongArray(const std::int64_t** values, std::uint32_t* count) = 0;
  virtual Result GetULongLongArray(const std::uint64_t** values, std::uint32_t* count) = 0;
  virtual Result GetUndefinedArray(const std::uint8_t** values, std::uint32_t* count) = 0;
};

}  // namespace cux
