#pragma once

#include <span>
#include <string>
#include <vector>

#include "cux/formats.h"
#include "cux/variant.h"
#include "runtime/types.h"

namespace cux {

/// A number, or a run of numbers, at a fixed place in a record.
struct Field {
  u32 key;
  u32 offset;
  VariantType type;
  u32 count = 1;  ///< More than one element read and are set as an array.

  u32 Size() const;
};

/// A fixed layout, and the one interpreter of all such layouts. The record is the bytes as the file
/// holds them, so writing it needs no encoding; one that is too short gives ParseResultBadData.
class FieldTable {
 public:
  constexpr FieldTable(std::span<const Field> fields, ByteOrder order)
      : fields_(fields), order_(order) {}

  std::span<const Field> Fields() const { return fields_; }

  /// Null when the layout has no such field.
  const Field* Find(u32 key) const;

  void Get(const Field& field, ByteView record, CuxVariant_i& out) const;

  /// A value that has not exactly the field's type and count fails with ParseResultBadValueType.
  void Set(const Field& field, ByteSpan record, CuxVariant_i& value) const;

  /// The fields' path elements, in the table's order, as children of the element `parent_id`.
  std::vector<std::u16string> Names(u32 parent_id) const;

 private:
  std::span<const Field> fields_;
  ByteOrder order_;
};

}  // namespace cux
