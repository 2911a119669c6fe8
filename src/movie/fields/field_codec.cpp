#include "movie/fields/field_codec.h"

#include "movie/tree/utf16.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

struct FieldShape {
  VariantType type;
  u32 size;  ///< Of a text, when it is empty.
  u32 max = 0;
};

constexpr FieldShape ShapeOfField(FieldKind kind) {
  switch (kind) {
    case FieldKind::Byte:
      return {VariantType::Byte, 1, 0xFF};
    case FieldKind::Long:
      return {VariantType::Long, 4, 0xFFFFFFFF};
    case FieldKind::Flags:
      return {VariantType::Long, 3, 0xFFFFFF};
    case FieldKind::Language:
      return {VariantType::Short, 2, 0x7FFF};
    case FieldKind::Identifier:
      return {VariantType::Undefined, 16};
    case FieldKind::Text:
    case FieldKind::FinalText:
      return {VariantType::Text, 1};
    case FieldKind::Reserved:
      break;
  }
  return {VariantType::Empty, 3};
}

bool IsUtf16(ByteView text) {
  return AsChars(text).starts_with("\xFE\xFF") || AsChars(text).starts_with("\xFF\xFE");
}

Bytes TakeText(ByteReader& reader, bool needs_nul) {
  const std::size_t unit_size = IsUtf16(reader.Rest()) ? sizeof(char16_t) : sizeof(char);
  Bytes text;
  while (needs_nul || reader.Left() >= unit_size) {
    const ByteView unit = reader.Take(unit_size);
    if (unit.front() == 0 && unit.back() == 0) break;
    text.insert(text.end(), unit.begin(), unit.end());
  }
  text.resize(text.size() + unit_size);
  return text;
}

Bytes EncodeNumber(const FieldShape& shape, CuxVariant_i& value) {
  const u64 number = IntegerOf(value, shape.type);
  Require(number <= shape.max, ParseResultUnexpectedClass);
  const auto bytes = ToBytes(number, kBigEndian);
  return {bytes.end() - shape.size, bytes.end()};
}

}  // namespace

Bytes BlankField(FieldKind kind) { return Bytes(ShapeOfField(kind).size); }

Bytes TakeField(FieldKind kind, ByteReader& reader) {
  const FieldShape shape = ShapeOfField(kind);
  if (shape.type == VariantType::Text) return TakeText(reader, kind == FieldKind::Text);
  const ByteView bytes = reader.Take(shape.size);
  return kind == FieldKind::Reserved ? BlankField(kind) : Bytes(bytes.begin(), bytes.end());
}

void DecodeField(FieldKind kind, ByteView bytes, CuxVariant_i& value) {
  const VariantType type = ShapeOfField(kind).type;
  if (type == VariantType::Text) {
    const auto text = IsUtf16(bytes) ? FromUtf16Bytes(bytes) : FromUtf8Text(UpToNul(bytes));
    Check(value.SetText(text.c_str()));
  } else if (type == VariantType::Undefined) {
    DecodeArray(type, bytes, kBigEndian, value);
  } else {
    SetInteger(value, type, LoadBigEndian(bytes));
  }
}

Bytes EncodeField(FieldKind kind, CuxVariant_i& value) {
  const FieldShape shape = ShapeOfField(kind);
  const ValueShape given = ShapeOf(value);
  const bool is_array = shape.type == VariantType::Undefined;
  Require(given.type == shape.type && given.is_array == is_array, ParseResultBadValueType);
  if (is_array) Require(given.count == shape.size, ParseResultUnexpectedClass);
  if (is_array || shape.type == VariantType::Text) return EncodeValue(value, kBigEndian);
  return EncodeNumber(shape, value);
}

}  // namespace cux::movie
