#pragma once

#include "jpeg/segments/segment_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"

namespace cux::jpeg {

/// The base of the parsers of JPEG segments. Their offsets are those of payloads, and count from
/// the start of the JPEG data.
class CuxJPEGMarkerParser
    : public Extended<FixedOrderBlockParser, CuxBaseJPEGMarkerParsePrivate_i> {
 public:
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetSize(u64* size) override;
  u32 GetParserType() override { return parser_type_; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;

  Result AppendSegment(u32 length, CuxStream_i* stream) override;
  Result GetSegmentCount(u32* count) override;
  Result GetExtendedXmpGuid(char* guid) override;
  Result GetSegmentData(i32 index, CuxVariant_i* out) override;
  /// Tells nothing.
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong* out) override;

 protected:
  CuxJPEGMarkerParser(ParserType parser_type, u32 block_id);

  /// The kind of the modification status.
  u32 GetBlockId() const { return block_id_; }

  /// The edits of the block and of all within it.
  virtual ChangeFlags Changes() { return flags_; }
  /// Of all the block's segments together.
  virtual u64 PayloadSize() = 0;

 private:
  ParserType parser_type_;
  u32 block_id_;
};

}  // namespace cux::jpeg
