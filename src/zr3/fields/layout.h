#pragma once

#include <span>

#include "cux/variant.h"
#include "runtime/types.h"

// The language in which the fields of boxes and records are written down. Fields lie back to back
// and are big-endian.

namespace cux::zr3 {

class ZRXFieldCursor;

inline constexpr u32 kByteBits = 8;

/// The bits from `first_bit` up to `end_bit`, counted from the highest bit of a group's first byte.
struct ZRXBitField {
  u32 key;
  u32 first_bit;
  u32 end_bit;
};

enum class FieldForm : u8 {
  Number,
  WideNumber,  ///< 64 bits in a box of version 1, and 32 bits in any other.
  Array,
  Run,
  Text,
  EditableText,
  BitGroup,
};

struct FieldRow {
  u32 key;
  FieldForm form;
  VariantType type = VariantType::Empty;
  u64 size = 0;
  std::span<const ZRXBitField> bits = {};
};

constexpr FieldRow U8(u32 key) { return {key, FieldForm::Number, VariantType::Byte, 1}; }
constexpr FieldRow U16(u32 key) { return {key, FieldForm::Number, VariantType::Short, 2}; }
constexpr FieldRow U24(u32 key) { return {key, FieldForm::Number, VariantType::Long, 3}; }
constexpr FieldRow U32(u32 key) { return {key, FieldForm::Number, VariantType::Long, 4}; }
constexpr FieldRow U64(u32 key) { return {key, FieldForm::Number, VariantType::ULongLong, 8}; }
constexpr FieldRow S8(u32 key) { return {key, FieldForm::Number, VariantType::SByte, 1}; }
constexpr FieldRow S16(u32 key) { return {key, FieldForm::Number, VariantType::SShort, 2}; }
constexpr FieldRow S32(u32 key) { return {key, FieldForm::Number, VariantType::SLong, 4}; }
constexpr FieldRow U32OrU64(u32 key) { return {key, FieldForm::WideNumber}; }
constexpr FieldRow Run(u32 key, u64 size) { return {key, FieldForm::Run, {}, size}; }
constexpr FieldRow Text(u32 key, u64 size) { return {key, FieldForm::Text, {}, size}; }
constexpr FieldRow EditableText(u32 key, u64 size) {
  return {key, FieldForm::EditableText, {}, size};
}

constexpr FieldRow Array(const FieldRow& element, u64 count) {
  return {element.key, FieldForm::Array, element.type, element.size * count};
}

/// A group of up to four bytes. It has no key, as its fields appear among those of the box.
constexpr FieldRow Bits(std::span<const ZRXBitField> fields) {
  return {0, FieldForm::BitGroup, {}, fields.back().end_bit / kByteBits, fields};
}

/// The fields that precede a box's own.
enum class Prefix : u8 {
  None,
  FullBox,  ///< Version and flags.
  Uuid,     ///< The extended type.
  UuidFullBox,
};

/// A box or a record. Bytes that it leaves over become the field Unknown.
struct Layout {
  Prefix prefix;
  std::span<const FieldRow> rows;
  /// Adds the fields that depend on the values before them or on the length.
  void (*add_rest)(ZRXFieldCursor&) = nullptr;
};

/// The rows of a record that a box repeats. They have fixed sizes.
using RecordRows = std::span<const FieldRow>;

}  // namespace cux::zr3
