#include "zr3/fields/field_cursor.h"

#include <algorithm>

#include "paths/codecs/box_header.h"
#include "zr3/boxes/atom_parser.h"
#include "zr3/fields/leaf_nodes.h"
#include "zr3/fields/record_list.h"
#include "zr3/fields/struct_parser.h"

namespace cux::zr3 {
namespace {

constexpr FieldRow kUuidPrefix = Array(U8(Key::UuidData), sizeof(ExtendedBoxType));
constexpr FieldRow kFullBoxPrefix[] = {U8(Key::Version), U24(Key::Flags)};
constexpr u32 kWideVersion = 1;

/// The prefixes, and a field or two behind the rows.
constexpr std::size_t kUsualExtraFields = 5;

}  // namespace

ZRXChildRecord& FieldOf(std::span<ZRXChildRecord> fields, u32 key) {
  const auto found = std::ranges::find(fields, key, &ZRXChildRecord::key);
  Require(found != fields.end(), ParseResultNotFound);
  return *found;
}

std::vector<ZRXChildRecord> ZRXFieldCursor::Parse(const Layout& layout) && {
  fields_.reserve(layout.rows.size() + kUsualExtraFields);
  AddPrefix(layout.prefix);
  Add(layout.rows);
  if (layout.add_rest) layout.add_rest(*this);
  if (Left() != 0) Add(Run(Zr3Key::Unknown, Left()));
  return std::move(fields_);
}

u32 ZRXFieldCursor::ReadBack(u32 key) {
  for (const CuxZRXBitParser* group : bit_groups_) {
    if (const ZRXBitField* field = group->FindField(key)) return group->ValueOf(*field);
  }
  return static_cast<u32>(FieldOf(fields_, key).node->Stored().ReadNumber());
}

bool ZRXFieldCursor::IsWide() {
  if (!is_wide_) is_wide_ = ReadBack(Key::Version) == kWideVersion;
  return *is_wide_;
}

void ZRXFieldCursor::Add(const FieldRow& row) {
  const Range range = Next(row.size);
  switch (row.form) {
    case FieldForm::Number:
      return AddConstant(row.key, std::make_unique<CuxZRXPrimitiveNode>(range, row.type));
    case FieldForm::WideNumber:
      return Add(IsWide() ? U64(row.key) : U32(row.key));
    case FieldForm::Array:
      return AddConstant(row.key, std::make_unique<CuxZRXArrayNode>(range, row.type));
    case FieldForm::Run:
      return AddConstant(row.key, std::make_unique<CuxZRXBinaryNode>(range));
    case FieldForm::Text:
      return AddConstant(row.key, std::make_unique<CuxZRXStringNode>(range));
    case FieldForm::EditableText:
      return Add(row.key, std::make_unique<CuxZRXStringNodeEx>(range));
    case FieldForm::BitGroup:
      return bit_groups_.push_back(&AddGroup<CuxZRXBitParser>(range, row.bits));
  }
}

void ZRXFieldCursor::Add(std::span<const FieldRow> rows) {
  for (const FieldRow& row : rows) Add(row);
}

void ZRXFieldCursor::Add(u32 key, NodePtr node) { Append({.node = std::move(node), .key = key}); }

void ZRXFieldCursor::AddMeasured(u32 key, NodePtr node, u32 length_key) {
  ZRXChildRecord& length = FieldOf(fields_, length_key);
  length.node = std::make_unique<CuxZRXLengthNode>(length.node->Stored(), *node);
  length.is_constant = false;
  Add(key, std::move(node));
}

void ZRXFieldCursor::AddRecord(u32 key, const Layout& layout, u64 size) {
  Add(key, std::make_unique<CuxZRXStructParser>(Next(size), layout, nesting_));
}

void ZRXFieldCursor::AddRecords(u32 key, RecordRows rows, u32 count) {
  AddGroup<CuxZRXEntryParser>(Next(SizeOfRecord(rows) * count), key, rows);
}

void ZRXFieldCursor::AddPrefix(Prefix prefix) {
  if (prefix == Prefix::Uuid || prefix == Prefix::UuidFullBox) Add(kUuidPrefix);
  if (prefix == Prefix::FullBox || prefix == Prefix::UuidFullBox) Add(kFullBoxPrefix);
}

void ZRXFieldCursor::AddConstant(u32 key, NodePtr node) {
  Append({.node = std::move(node), .key = key, .is_constant = true});
}

void ZRXFieldCursor::Append(ZRXChildRecord field) {
  const u64 size = field.node->Stored().length;
  Require(size <= Left(), ParseResultBadFormat);
  fields_.push_back(std::move(field));
  used_ += size;
}

void AddBoxes(ZRXFieldCursor& cursor) {
  cursor.AddGroup<CuxZRXAtomParser>(cursor.Rest(), cursor.Where());
}

}  // namespace cux::zr3
