#pragma once

#include "jpeg/nodes/segment_node.h"

namespace cux::jpeg {

/// A segment that has a parser, which answers for all below it. One node stands for all the
/// segments over which an XMP packet, an ICC profile or Flashpix data is spread.
class CuxJPEGMarkerBlockNode final : public SegmentNode {
 public:
  enum class Origin { File, Edit };

  CuxJPEGMarkerBlockNode(u16 marker, Ref<Block> parser, Origin origin);

  Block& GetBlockParser() const { return *parser_; }
  CuxJPEGMarkerBlockNode* AsBlockNode() override { return this; }

  /// Whether a path that stands behind the element of `marker` goes on into the segment.
  static bool GoesDeeper(u32 marker, CuxPathBlockList_i* path);

  /// Offers the payload at the stream's position as a further part of the block.
  Result AppendSegment(u32 length, CuxStream_i& stream);

  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i& value, i32 part) override;
  /// The path must go deeper: a value for the whole segment makes a new node.
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result ReadNoteLongAt(CuxPathBlockList_i* path, NoteLong& out) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i& names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool& exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32& offset, bool& found) override;

  ChangeFlags GetModifiedFlags() const override;
  Ref<Status> GetModificationStatus() const override;
  void SetModificationStatus(Status& status) override;

  u32 GetSegmentCount() const override;
  u64 GetSize() const override;
  void LoadAll() override { Check(parser_->LoadAll()); }
  void SetFormatCode(u32 code) override { Check(parser_->SetFormatCode(code)); }

  void WriteInPlace(CuxStream_i& stream) override;
  void WriteAt(CuxStream_i& store) override;
  void DropWriteRecords(Drop how) override { Check(parser_->DropWriteRecords(how)); }

 private:
  Ref<Block> parser_;
};

}  // namespace cux::jpeg
