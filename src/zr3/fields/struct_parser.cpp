#include "zr3/fields/struct_parser.h"

#include <algorithm>

namespace cux::zr3 {
namespace {

u64 CountIn(const ZRXChildRecord& field, u32 key, u64 occurrence) {
  if (field.group) return field.group->CountChildren(key, occurrence);
  return field.key == key ? 1 : 0;
}

}  // namespace

void CuxZRXStructParser::ListKeys(std::vector<u32>& keys) {
  for (const ZRXChildRecord& field : Fields()) {
    if (field.group) {
      field.group->ListKeys(keys);
    } else {
      keys.push_back(field.key);
    }
  }
}

u64 CuxZRXStructParser::CountChildren(u32 key, u64 occurrence) {
  u64 count = 0;
  for (const ZRXChildRecord& field : Fields()) {
    count += CountIn(field, key, occurrence - count);
    if (count > occurrence) break;
  }
  return count;
}

Result CuxZRXStructParser::ServeChild(const Request& request, const PathStep& step,
                                      u64 occurrence) {
  for (const ZRXChildRecord& field : Fields()) {
    const u64 count = CountIn(field, step.KeyValue(), occurrence);
    if (count > occurrence) {
      if (!field.group) return field.node->Serve(request, step);
      if (!HasLeafIndex(step.Element())) break;
      return field.group->ServeChild(request, step, occurrence);
    }
    occurrence -= count;
  }
  return ParseResultNotFound;
}

void CuxZRXStructParser::LoadAll() {
  for (const ZRXChildRecord& field : Fields()) field.node->LoadAll();
}

bool CuxZRXStructParser::HoldsBox(u32 type) {
  if (!HasFields()) return range_.Contains(ToBytes(type, kBigEndian));
  return std::ranges::any_of(Fields(), [type](auto& field) { return field.node->HoldsBox(type); });
}

bool CuxZRXStructParser::CanWriteInPlace() {
  return std::ranges::all_of(fields_, &Node::CanWriteInPlace, &ZRXChildRecord::node);
}

void CuxZRXStructParser::WriteInPlace(CuxStream_i& target) {
  for (const ZRXChildRecord& field : fields_) field.node->WriteInPlace(target);
}

u64 CuxZRXStructParser::GetSize() {
  if (!HasFields()) return range_.length;
  u64 size = 0;
  for (const ZRXChildRecord& field : Fields()) size += field.node->GetSize();
  return size;
}

void CuxZRXStructParser::WriteTo(CuxStream_i& target) {
  if (!HasFields()) return range_.CopyTo(target);
  Range constants = range_.Part(0, 0);
  for (const ZRXChildRecord& field : Fields()) {
    const Range& stored = field.node->Stored();
    if (field.is_constant) {
      constants.length += stored.length;
    } else {
      constants.CopyTo(target);
      field.node->WriteTo(target);
      constants = stored.Part(stored.length, 0);
    }
  }
  constants.CopyTo(target);
}

Bytes CuxZRXStructParser::ReadFrom(u32 key) {
  const u64 start = FieldOf(Fields(), key).node->Stored().offset;
  return Range{range_.stream, start, range_.End() - start}.Read();
}

bool CuxZRXStructParser::HasFields() {
  if (fields_.empty() && !unparsable_) {
    const Result parsed = ParserBoundary([&] { Fields(); });
    if (Failed(parsed) && !IsContentFailure(parsed)) Fail(parsed);
    unparsable_ = Failed(parsed);
  }
  return !unparsable_;
}

std::span<ZRXChildRecord> CuxZRXStructParser::Fields() {
  if (fields_.empty()) fields_ = ZRXFieldCursor(range_, nesting_).Parse(layout_);
  return fields_;
}

}  // namespace cux::zr3
