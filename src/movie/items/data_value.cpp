/*
 * Converts the value of a data box to a variant and back, guided by the box's type indicator.
 * DataTypeFor picks the indicator for a new value; the other two functions take the indicator as
 * given and fail when the value or its size does not suit it. Numbers share one table for both
 * directions. The width of a number is not stored, so decoding infers it from the count of bytes.
 */
#include "movie/items/data_value.h"

#include <algorithm>

#include "movie/tree/utf16.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

using DataType = ItemListDataType;

// DecodeNumber searches these rows by data type and size, DataTypeFor by variant type.
struct NumberType {
  DataType data_type;
  VariantType variant_type;
};

/// Within a data type, from narrow to wide.
constexpr NumberType kNumberTypes[] = {
    {DataType::Signed, VariantType::SByte},   {DataType::Signed, VariantType::SShort},
    {DataType::Signed, VariantType::SLong},   {DataType::Unsigned, VariantType::Byte},
    {DataType::Unsigned, VariantType::Short}, {DataType::Unsigned, VariantType::Long},
    {DataType::Float, VariantType::Float},    {DataType::Double, VariantType::Double},
};

/// The high byte of a type indicator names a set of types, of which only the first is defined.
void RequireKnownSet(DataType type) {
  // An indicator such as 0x01000015 is refused instead of being read as type 21.
  constexpr u32 kSetMask = 0xFF000000;
  Require((static_cast<u32>(type) & kSetMask) == 0, ParseResultBadValueType);
}

/// Reads the bytes as the narrowest number of the data type that holds them all.
void DecodeNumber(DataType type, ByteView bytes, CuxVariant_i& value) {
  const NumberType* row = std::ranges::find_if(kNumberTypes, [&](const NumberType& candidate) {
    return candidate.data_type == type && ElementSize(candidate.variant_type) >= bytes.size();
  });
  const bool is_integer = type == DataType::Signed || type == DataType::Unsigned;
  // An integer needs at least one byte, and one wider than the last row of its type is refused.
  // Empty Float or Double bytes pass and decode as zero.
  Require(row != std::end(kNumberTypes) && !(is_integer && bytes.empty()),
          ParseResultUnexpectedClass);

  // Only Signed reaches front(), and the check above has ruled out empty bytes for it.
  const bool negative = type == DataType::Signed && static_cast<i8>(bytes.front()) < 0;
  Bytes widened(ElementSize(row->variant_type), negative ? 0xFF : 0);
  // The bytes are aligned to the low end, which is the back in big-endian order. Signed FF FF FE
  // takes the SLong row and widens to FF FF FF FE, which is -2.
  std::ranges::copy_backward(bytes, widened.end());
  DecodeScalar(row->variant_type, widened, kBigEndian, value);
}

Bytes EncodeText(DataType type, std::u16string_view text) {
  if (type == DataType::Utf16 || type == DataType::Utf16Sort) return ToUtf16Bytes(text);
  const bool is_utf8 = type == DataType::Utf8 || type == DataType::Utf8Sort;
  // Text is refused for a number type and also for Opaque.
  Require(is_utf8 || type == DataType::ShiftJis, ParseResultBadValueType);
  const std::string bytes = is_utf8 ? ToUtf8Text(text) : ToShiftJisText(text);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

ItemListDataType DataTypeFor(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  if (shape.type == VariantType::Undefined) return DataType::Opaque;
  if (shape.IsScalar(VariantType::Text)) return DataType::Utf8;
  // Only scalars match, so an array of numbers has no data type and fails below.
  for (const NumberType& row : kNumberTypes) {
    if (shape.IsScalar(row.variant_type)) return row.data_type;
  }
  Fail(ParseResultBadValueType);
}

void DataAtomToVariant(ItemListDataType type, ByteView bytes, CuxVariant_i& value) {
  RequireKnownSet(type);
  switch (type) {
    case DataType::Utf8:
    case DataType::Utf8Sort:
      // UTF-8 and Shift-JIS text ends at the first NUL, while UTF-16 bytes are handed over whole.
      return Check(value.SetText(FromUtf8Text(UpToNul(bytes)).c_str()));
    case DataType::Utf16:
    case DataType::Utf16Sort:
      return Check(value.SetText(FromUtf16Bytes(bytes).c_str()));
    case DataType::ShiftJis:
      return Check(value.SetText(FromShiftJisText(UpToNul(bytes)).c_str()));
    case DataType::Signed:
    case DataType::Unsigned:
    case DataType::Float:
    case DataType::Double:
      return DecodeNumber(type, bytes, value);
    default:
      return DecodeArray(VariantType::Undefined, bytes, kBigEndian, value);
  }
}

Bytes VariantToDataAtom(ItemListDataType type, CuxVariant_i& value) {
  RequireKnownSet(type);
  const DataType natural = DataTypeFor(value);
  if (natural == DataType::Utf8) return EncodeText(type, TextsOf(value).front());
  // Signedness must agree too: a Byte is refused by a Signed box. The width may differ from the
  // stored one, since a Short written over four bytes leaves two, which decode as a Short again.
  Require(natural == type || natural == DataType::Opaque, ParseResultBadValueType);
  return EncodeValue(value, kBigEndian);
}

}  // namespace cux::movie
