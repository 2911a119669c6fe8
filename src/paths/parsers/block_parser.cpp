#include "paths/parsers/block_parser.h"

#include "paths/model/path_step.h"
#include "paths/parsers/child_requests.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

constexpr Result kAbsent = ParseResultNotImplemented;

}  // namespace

Result CuxBlockParser::GetValueAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxBlockParser::SetValueAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxBlockParser::RemoveAt(CuxPathBlockList_i*) { return kAbsent; }
Result CuxBlockParser::GetChildNamesAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxBlockParser::GetChildNamesExAt(CuxPathBlockList_i*, CuxVariant_i*) { return kAbsent; }
Result CuxBlockParser::ExistsAt(CuxPathBlockList_i*, bool*) { return kAbsent; }
Result CuxBlockParser::GetModifiedFlags(bool*, bool*, bool*) { return kAbsent; }
Result CuxBlockParser::LoadAll() { return kAbsent; }
Result CuxBlockParser::WriteTo(CuxStream_i*) { return kAbsent; }
Result CuxBlockParser::GetSize(u64*) { return kAbsent; }
u32 CuxBlockParser::GetByteOrder() { return kAbsent; }
Result CuxBlockParser::OpenStream(CuxStream_i*) { return kAbsent; }
Result CuxBlockParser::GetModificationStatus(Status**) { return kAbsent; }
Result CuxBlockParser::SetModificationStatus(Status*) { return kAbsent; }
Result CuxBlockParser::GetSize32(u32*) { return kAbsent; }
Result CuxBlockParser::Init(CuxStream_i*, ByteOrder, u64, u32) { return kAbsent; }
Result CuxBlockParser::WriteInPlace(CuxStream_i*) { return kAbsent; }
Result CuxBlockParser::WriteAt(CuxStream_i*, u64, u32*) { return kAbsent; }
Result CuxBlockParser::GetLinkedBlock(i32, Block**) { return kAbsent; }
Result CuxBlockParser::SetMinimumLength(u32) { return kAbsent; }
Result CuxBlockParser::SetLinkedBlock(Block*) { return kAbsent; }
Result CuxBlockParser::Rebase(CuxStream_i*, u64) { return kAbsent; }
Result CuxBlockParser::IsRemoved(bool*) { return kAbsent; }
Result CuxBlockParser::SetByteOrder(u32) { return kAbsent; }
Result CuxBlockParser::GetOffsetOf(CuxPathBlockList_i*, u32*, bool*) { return kAbsent; }

Result CuxBlockParser::DropWriteRecords(Drop how) {
  placement_.writes.Forget(how);
  return ResultOk;
}

Result CuxBlockParser::SetFormatCode(u32 code) {
  format_code_ = code;
  return ResultOk;
}

Result CuxBlockParser::SetParent(CuxBaseParsePrivate_i* parent) {
  return ParserBoundary([&] { parent_ = &Required(parent); });
}

Result CuxBlockParser::CheckLeafIndex(BlockInfo_i* block) {
  if (!block) return ParseResultNullArgument;
  return HasLeafIndex(*block) ? ResultOk : ParseResultOutOfRange;
}

Ref<CuxPathBlockList_i> CuxBlockParser::ParseText(const char16_t* text) {
  return ParsedPath(text, kFormatNone);
}

Ref<Block> CuxBlockParser::NewChild(const GUID& class_id) {
  Ref<Block> child = NewInstance<Block>(class_id);
  AttachChild(*child, format_code_, this);
  return child;
}

Ref<Block> CuxBlockParser::CloneAs(const GUID& class_id) {
  const Ref<CuxMemoryStream_i> bytes = ObjectToStream(*this);
  Ref<Block> clone = NewInstance<Block>(class_id);
  Check(clone->SetFormatCode(format_code_));
  Check(InitOnWhole(*clone, *bytes, byte_order_));
  ApplyStatus(*clone, StatusOf(*this));
  return clone;
}

Result FixedOrderBlockParser::GetSize32(u32* size) {
  if (!size) return ParseResultNullArgument;
  return ParserBoundary([&] { *size = Narrow<u32>(WrittenSizeOf(*this)); });
}

Result FixedOrderBlockParser::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = flags_.removed; });
}

}  // namespace cux
