#include "zrw/records/entry_node.h"

#include <algorithm>

#include "paths/model/selection.h"
#include "runtime/io/stream_io.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::zrw {
namespace {

VariantType VariantTypeOf(DataType type) {
  switch (type) {
    case DataType::Bytes:
      return VariantType::Undefined;
    case DataType::Text:
      return VariantType::Text;
    case DataType::Shorts:
      return VariantType::Short;
    case DataType::Longs:
      return VariantType::Long;
    default:
      return VariantType::Empty;
  }
}

}  // namespace

CuxRecordEntryNode::CuxRecordEntryNode(u16 tag, ByteSpan value, ByteOrder order, DataType type)
    : value_(value), tag_(tag), order_(order), type_(VariantTypeOf(type)) {}

u64 CuxRecordEntryNode::Count() const {
  const u32 size = ElementSize(type_);
  return size == 0 ? 0 : value_.size() / size;
}

ByteSpan CuxRecordEntryNode::Element(u32 index) const {
  return Slice(value_, u64{index} * ElementSize(type_), ElementSize(type_));
}

CuxRecordEntryNode::Indexes CuxRecordEntryNode::ReadIndexes(Indexes indexes, u64 count) {
  const auto all = std::ranges::find(indexes, kAllIndexes);
  Require(AllBelow({indexes.begin(), all}, count), ParseResultOutOfRange);
  if (all != indexes.end()) indexes.clear();
  return indexes;
}

Result CuxRecordEntryNode::GetValueAt(const PathStep& step, CuxVariant_i& out) {
  if (!step.IsLast()) return ParseResultNotFound;
  GetValue(step.Indexes(), out);
  return ResultOk;
}

void CuxRecordEntryNode::GetValue(const Indexes& indexes, CuxVariant_i& out) const {
  if (IsText()) {
    Require(SelectsWhole(indexes), ParseResultNotImplemented);
    if (!value_.empty()) Check(out.SetText(DecodeText(UpToNul(value_)).c_str()));
    return;
  }
  const Indexes wanted = ReadIndexes(indexes, Count());
  Bytes selected;
  for (const u32 index : wanted) ByteWriter(selected, order_).Append(Element(index));
  const ByteView bytes = wanted.empty() ? value_ : selected;
  const u64 count = wanted.empty() ? Count() : wanted.size();
  if (count == 1) DecodeScalar(type_, bytes, order_, out);
  if (count > 1) DecodeArray(type_, bytes, order_, out);
}

std::u16string CuxRecordEntryNode::DecodeText(std::string_view bytes) const {
  return FromUtf8Text(bytes);
}

Bytes CuxRecordEntryNode::VariantToFileBytes(CuxVariant_i& value) const {
  return EncodeValue(value, order_);
}

Result CuxRecordEntryNode::SetValueAt(const PathStep& step, CuxVariant_i& value) {
  if (!step.IsLast()) return ParseResultNotFound;
  SetValue(step.Indexes(), value);
  flags_.modified = true;
  flags_.removed = false;
  return ResultOk;
}

void CuxRecordEntryNode::RequireOwnType(CuxVariant_i& value) const {
  const ValueShape shape = ShapeOf(value);
  const VariantType type = shape.IsBytes() ? VariantType::Undefined : shape.type;
  Require(type == type_ && type != VariantType::Empty, ParseResultBadValueType);
}

void CuxRecordEntryNode::SetValue(const Indexes& indexes, CuxVariant_i& value) {
  if (indexes.size() > 1) return SetElements(indexes, value);
  if (!SelectsWhole(indexes)) return SetElement(indexes.front(), value);
  RequireOwnType(value);
  const Bytes bytes = VariantToFileBytes(value);
  Require(!bytes.empty(), ParseResultInvalidRequest);
  Require(bytes.size() <= value_.size(), ParseResultTooLarge);
  std::ranges::copy(bytes, value_.begin());
}

void CuxRecordEntryNode::SetElement(u32 index, CuxVariant_i& value) {
  Require(ShapeOf(value).count <= 1, ParseResultTooLarge);
  Require(index < Count(), ParseResultOutOfRange);
  SetElements({index}, value);
}

void CuxRecordEntryNode::SetElements(const Indexes& indexes, CuxVariant_i& value) {
  Require(indexes.size() <= Count(), ParseResultTooLarge);
  RequireOwnType(value);
  Require(!IsText(), ParseResultNotImplemented);
  Require(ShapeOf(value).count >= indexes.size(), ParseResultInvalidRequest);
  Require(AllBelow(indexes, Count()), ParseResultOutOfRange);
  const Bytes bytes = VariantToFileBytes(value);
  ByteReader elements(bytes, order_);
  for (const u32 index : indexes) {
    std::ranges::copy(elements.Take(ElementSize(type_)), Element(index).begin());
  }
}

Result CuxRecordEntryNode::GetChildNamesAt(const PathStep& /*step*/, CuxVariant_i& /*names*/) {
  return ParseResultNotImplemented;
}

bool CuxRecordEntryNode::ExistsAt(const PathStep& step) {
  return step.IsLast() && IndexesInRange(step.Indexes());
}

bool CuxRecordEntryNode::IndexesInRange(const Indexes& indexes) const {
  return IsText() ? indexes.size() <= 1 && AllOrBelow(indexes, 1) : AllOrBelow(indexes, Count());
}

void CuxRecordEntryNode::WriteChanges(CuxStream_i& stream, u64 position) const {
  if (flags_.modified) WriteExactAt(stream, position, value_);
}

}  // namespace cux::zrw
