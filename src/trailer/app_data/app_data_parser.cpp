#include "trailer/app_data/app_data_parser.h"

#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "trailer/app_data/app_data_node.h"

namespace cux::trailer {

CuxZRCAppDataParser::CuxZRCAppDataParser()
    : RecordBlockParser({.parser_type = kAppDataParserType,
                         .byte_order = kLittleEndian,
                         .status_kind = kAppDataRecordId,
                         .names_parent = ElementId::None,
                         .nests = false,
                         .update_revives = true}) {}

Result CuxZRCAppDataParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    CuxStream_i& source = Required(stream);
    Reset();
    placement_.Bind(source, base, length);
    RequireRange(source, placement_.Start(), length, ParseResultBadFormat);
    records_ = LoadRecords(source);
  });
}

RecordBlockParser::Records CuxZRCAppDataParser::LoadRecords(CuxStream_i& source) const {
  Records records;
  for (u64 at = 0; at < placement_.length;) {
    Require(Fits(at, AppDataHeader::kSize, placement_.length), ParseResultBadFormat);
    const AppDataHeader header = AppDataHeader::Decode(
        ReadArrayAt<AppDataHeader::kSize>(source, placement_.Start() + at, ParseResultBadFormat));
    at += AppDataHeader::kSize;
    Require(Fits(at, header.allocated, placement_.length), ParseResultBadFormat);
    auto record = std::make_unique<CuxZRCAppDataNode>(header, source, placement_.base,
                                                      placement_.offset + at);
    Require(records.emplace(header.id, std::move(record)).second, ParseResultFailed);
    at += header.allocated;
  }
  return records;
}

std::unique_ptr<RecordNode> CuxZRCAppDataParser::CreateRecordNode(u32 id) const {
  return std::make_unique<CuxZRCAppDataNode>(id);
}

Ref<Block> CuxZRCAppDataParser::Clone() { return CloneAs(ClassId::ZRCAppDataParser); }

Result CuxZRCAppDataParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return path ? RecordBlockParser::GetValueAt(path, value) : ParseResultNullArgument;
}

Result CuxZRCAppDataParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return path ? RecordBlockParser::SetValueAt(path, value) : ParseResultNullArgument;
}

Result CuxZRCAppDataParser::RemoveAt(CuxPathBlockList_i* path) {
  return path ? RecordBlockParser::RemoveAt(path) : ParseResultNullArgument;
}

Result CuxZRCAppDataParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return path ? RecordBlockParser::ExistsAt(path, exists) : ParseResultNullArgument;
}

Result CuxZRCAppDataParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = RecordsSize(); });
}

Result CuxZRCAppDataParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  return RecordedWrite(stream, base, written_offset, [&](CuxStream_i& target) {
    if (flags_.removed) return;
    // The target may be the stream in which the records lie.
    const u64 position = PositionOf(target);
    Check(LoadAll());
    SeekTo(target, position);
    WriteRecords(target, base);
  });
}

Result CuxZRCAppDataParser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    placement_.Rebase(base);
    RebaseRecords(&Required(stream), base);
  });
}

}  // namespace cux::trailer
