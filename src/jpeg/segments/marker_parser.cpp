/*
 * Gives segment parsers their common answers: change flags come from Changes, the size from
 * PayloadSize, and the modification status from the block's own flags. The operations on further
 * segments, the XMP GUID and raw segment data report that they are not implemented unless a
 * derived class overrides them.
 */
#include "jpeg/segments/marker_parser.h"

#include "paths/interfaces/parser_types.h"
#include "paths/parsers/answers.h"

namespace cux::jpeg {

CuxJPEGMarkerParser::CuxJPEGMarkerParser(ParserType parser_type, u32 block_id)
    : parser_type_(parser_type), block_id_(block_id) {
  byte_order_ = kBigEndian;
}

Result CuxJPEGMarkerParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] { Changes().RaiseIn(modified, size_changed, removed); });
}

Result CuxJPEGMarkerParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = PayloadSize(); });
}

Result CuxJPEGMarkerParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] { return NewStatus(GetBlockId(), flags_); });
}

Result CuxJPEGMarkerParser::SetModificationStatus(Status* status) {
  // Merged in, so a status can raise flags but not clear them. The block id has to be the one that
  // GetModificationStatus stores them under.
  return ParserBoundary([&] { flags_ |= StatusFlags(Required(status), GetBlockId()); });
}

Result CuxJPEGMarkerParser::AppendSegment(u32 /*length*/, CuxStream_i* /*stream*/) {
  return ParseResultNotImplemented;
}

Result CuxJPEGMarkerParser::GetSegmentCount(u32* /*count*/) { return ParseResultNotImplemented; }

Result CuxJPEGMarkerParser::GetExtendedXmpGuid(char* /*guid*/) { return ParseResultNotImplemented; }

Result CuxJPEGMarkerParser::ReadNoteLongAt(CuxPathBlockList_i* /*path*/, NoteLong* out) {
  // Succeeds with an empty answer.
  return ParserBoundary([&] { Required(out) = {}; });
}

Result CuxJPEGMarkerParser::GetSegmentData(i32 /*index*/, CuxVariant_i* /*out*/) {
  return ParseResultNotImplemented;
}

}  // namespace cux::jpeg
