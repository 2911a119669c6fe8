#include "paths/parsers/field_table.h"

#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux {

u32 Field::Size() const { return count * ElementSize(type); }

const Field* FieldTable::Find(u32 key) const {
  const auto field = std::ranges::find(fields_, key, &Field::key);
  return field == fields_.end() ? nullptr : &*field;
}

void FieldTable::Get(const Field& field, ByteView record, CuxVariant_i& out) const {
  const ByteView bytes = Slice(record, field.offset, field.Size());
  (field.count == 1 ? DecodeScalar : DecodeArray)(field.type, bytes, order_, out);
}

void FieldTable::Set(const Field& field, ByteSpan record, CuxVariant_i& value) const {
  const ValueShape shape = ShapeOf(value);
  Require(shape.type == field.type && shape.count == field.count &&
              shape.is_array == (field.count != 1),
          ParseResultBadValueType);
  std::ranges::copy(EncodeValue(value, order_), Slice(record, field.offset, field.Size()).begin());
}

std::vector<std::u16string> FieldTable::Names(u32 parent_id) const {
  std::vector<std::u16string> names;
  names.reserve(fields_.size());
  for (const Field& field : fields_) names.push_back(GetElementName(field.key, parent_id));
  return names;
}

}  // namespace cux
