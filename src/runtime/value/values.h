#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cux/parser.h"
#include "runtime/io/byte_order.h"
#include "runtime/object/component.h"

// Between variants and the bytes of a file. A value of a type that a function does not take fails
// with ParseResultBadValueType.

namespace cux {

Ref<CuxVariant_i> NewVariant();

struct ValueShape {
  VariantType type;
  bool is_array;
  u32 count;

  bool IsScalar(VariantType wanted) const { return type == wanted && !is_array; }
  /// Byte or Undefined, scalar or array.
  bool IsBytes() const { return type == VariantType::Byte || type == VariantType::Undefined; }
  /// What can stand for a whole block.
  bool IsBytesOrObject() const { return IsBytes() || type == VariantType::Object; }
};

ValueShape ShapeOf(CuxVariant_i& value);

/// The bytes that one element takes in a file: 1 for Text, 0 for Empty, Object and unknown codes.
inline u32 ElementSize(VariantType type) {
  static constexpr u8 kSizeByType[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0, 8, 8};
  return type <= VariantType::LongLong ? kSizeByType[static_cast<u16>(type)] : 0;
}

/// The bytes that change places with the byte order: the element, or one half of a rational.
u32 SwapUnitSize(VariantType type);

/// The size of a value's elements. Texts count UTF-16 units and a terminator each; an object counts
/// its GetSize.
u64 VariantByteSize(CuxVariant_i& value);

/// A value as a file holds it: numbers in `order` with the numerator first, each text as UTF-8 and
/// a NUL, an object as its WriteTo gives it.
Bytes EncodeValue(CuxVariant_i& value, ByteOrder order);

/// EncodeValue, little-endian, as a memory stream at position 0.
Ref<CuxMemoryStream_i> VariantToStream(CuxVariant_i& value);

/// What a block's WriteTo gives, as a memory stream at position 0.
Ref<CuxMemoryStream_i> ObjectToStream(CuxBaseBlockParse_i& block);

/// The bytes of a Byte or Undefined value, scalar or array.
Bytes OpaqueBytesOf(CuxVariant_i& value);

/// Copies as many of OpaqueBytesOf as `buffer` takes.
void VariantToBytes(CuxVariant_i& value, ByteSpan buffer);

/// Sets the first element that `bytes` hold as a scalar of a number type, Byte or Undefined.
void DecodeScalar(VariantType type, ByteView bytes, ByteOrder order, CuxVariant_i& out);

/// Sets all whole elements that `bytes` hold, even none, as an array of such a type.
void DecodeArray(VariantType type, ByteView bytes, ByteOrder order, CuxVariant_i& out);

/// Sets the low bits of `number` as a scalar of an integer type or Undefined.
void SetInteger(CuxVariant_i& out, VariantType type, u64 number);

/// The bits, not sign-extended, of a scalar that must have exactly this integer type.
u64 IntegerOf(CuxVariant_i& value, VariantType type);

/// The texts of a Text value, scalar or array. They stay the variant's and end in a NUL.
std::vector<std::u16string_view> TextsOf(CuxVariant_i& value);

/// Sets a text array. There is no empty one: no texts clear the variant.
void SetTexts(CuxVariant_i& out, std::span<const std::u16string> texts);

/// An interface of the object that a value holds; fails with the getter's or the query's code.
template <class Interface>
Ref<Interface> ObjectOf(CuxVariant_i& value) {
  Ref<CuxUnknown_i> object;
  Check(value.GetObject(object.Put()));
  return Query<Interface>(*object);
}

/// Sets any face of an object.
template <class T>
void SetObject(CuxVariant_i& out, T& object) {
  Check(out.SetObject(Query<CuxUnknown_i>(object).Get()));
}

/// Whether the path, which may be null, forbids a set to create what is missing.
bool ReadOptionFlag(CuxPathBlockList_i* path);

}  // namespace cux
