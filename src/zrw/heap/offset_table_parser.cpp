#include "zrw/heap/offset_table_parser.h"

#include "paths/model/path_step.h"
#include "runtime/io/work_stream.h"
#include "runtime/value/values.h"

namespace cux::zrw {

Result CuxOffsetTableBlockParser::Init(CuxStream_i* stream, ByteOrder order, u64 /*base*/,
                                       u32 length) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    Bind(source, order, {PositionOf(source), length});
  });
}

void CuxOffsetTableBlockParser::Bind(CuxStream_i& stream, ByteOrder order, Extent extent) {
  stream_ = &stream;
  byte_order_ = order;
  placement_ = {0, extent.offset, extent.length, {}};
  parsed_ = true;
}

Result CuxOffsetTableBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (!parsed_) return ParseResultNotOpened;
    CuxVariant_i& out = Required(value);
    if (PathStep(path)) return ParseResultNotImplemented;
    SetObject(out, *Clone());
    return ResultOk;
  });
}

Ref<Block> CuxOffsetTableBlockParser::Clone() {
  RequireRange(*stream_, placement_.Start(), placement_.length);
  const Ref<CuxStream_i> bytes = CreateWorkStream(WorkStreamKind::Memory, placement_.length);
  Check(WriteTo(bytes.Get()));
  const Ref<CuxOffsetTableBlockParser> copy = MakeObject<CuxOffsetTableBlockParser>();
  copy->Bind(*bytes, byte_order_, {0, placement_.length});
  copy->parser_type_ = parser_type_;
  return copy;
}

Result CuxOffsetTableBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (!parsed_) return ParseResultNotOpened;
  if (!exists) return ParseResultNullArgument;
  if (PathStep(path)) return ParseResultNotImplemented;
  *exists = true;
  return ResultOk;
}

Result CuxOffsetTableBlockParser::GetModifiedFlags(bool* modified, bool* size_changed,
                                                   bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags().AssignTo(modified, size_changed, removed);
    return parsed_ ? ResultOk : ParseResultNotOpened;
  });
}

Result CuxOffsetTableBlockParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = placement_.length; });
}

Result CuxOffsetTableBlockParser::GetSize32(u32* size) {
  return ParserBoundary([&] { Required(size) = Narrow<u32>(placement_.length); });
}

void CuxOffsetTableBlockParser::Write(CuxStream_i& target) {
  CopyRange(*stream_, placement_.Start(), placement_.length, target);
}

Result CuxOffsetTableBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    Require(parsed_, ParseResultNotOpened);
    Write(*target);
  });
}

Result CuxOffsetTableBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return ParserBoundary([&] {
    const u64 offset = PositionOf(Required(stream)) - base;
    Require(parsed_, ParseResultNotOpened);
    Write(*stream);
    if (written_offset) *written_offset = static_cast<u32>(offset);
  });
}

Result CuxOffsetTableBlockParser::Rebase(CuxStream_i* stream, u64 /*base*/) {
  return ParserBoundary([&] { stream_ = &Required(stream); });
}

Result CuxOffsetTableBlockParser::SetParserType(u32 type) {
  parser_type_ = type;
  return ResultOk;
}

Result CuxOffsetTableBlockParser::SetContainerHeader(const u8* /*header*/) {
  return ParseResultNotImplemented;
}

Result CuxOffsetTableBlockParser::UpdateDirectory(CuxStream_i* /*stream*/, u32 /*base*/) {
  return ParseResultNotImplemented;
}

}  // namespace cux::zrw
