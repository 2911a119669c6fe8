#pragma once

#include "jpeg/segments/segment_interfaces.h"
#include "paths/model/path_step.h"
#include "paths/parsers/block_parser.h"

namespace cux {

namespace jpeg {

/// What GetParserType answers.
enum class SegmentParserType : u32 {
  Jfif = 0x1007,
  ImageResources = 0x1008,
  Exif = 0x1009,
  Xmp = 0x100A,
  Icc = 0x100B,
  Flashpix = 0x100C,
  Mpf = 0x100D,
  FrameHeader = 0x100E,
};

/// Whether the step names an element of which there is only one, without asking for another.
inline bool NamesSoleElement(const PathStep& step) {
  return step.Occurrence() == 0 && HasLeafIndex(step.Element());
}

/// Answers GetOffsetOf.
void ReportOffset(std::optional<u64> place, u32* offset, bool* found);

}  // namespace jpeg

/// The base of the parsers of JPEG segments. Their offsets are those of payloads, and count from
/// the start of the JPEG data.
class CuxJPEGMarkerParser
    : public Extended<FixedOrderBlockParser, CuxBaseJPEGMarkerParsePrivate_i> {
 public:
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetSize(u64* size) override;
  u32 GetParserType() override { return static_cast<u32>(parser_type_); }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;

  Result AppendSegment(u32 length, CuxStream_i* stream) override;
  Result GetSegmentCount(u32* count) override;
  Result GetExtendedXmpGuid(char* guid) override;
  Result GetSegmentData(i32 index, CuxVariant_i* out) override;

 protected:
  CuxJPEGMarkerParser(jpeg::SegmentParserType parser_type, u32 block_id);

  /// The kind of the modification status.
  u32 GetBlockId() const { return block_id_; }

  /// The edits of the block and of all within it.
  virtual ChangeFlags Changes() { return flags_; }
  /// Of all the block's segments together.
  virtual u64 PayloadSize() = 0;

 private:
  jpeg::SegmentParserType parser_type_;
  u32 block_id_;
};

}  // namespace cux
