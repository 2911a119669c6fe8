#pragma once

#include "jpeg/segments/payload_parser.h"
#include "jpeg/segments/xmp/extended_xmp.h"

namespace cux::jpeg {

/// The standard XMP segment and the extended ones that belong to it, as the one packet "xmp". The
/// segments are joined when the packet is first needed, and an edited packet is split again when
/// they are. "xmp[n]" is the raw data of the n-th segment.
class CuxJPEGAPP1XmpParser : public PayloadParser {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;

  /// Takes any chunk of the extension that the standard packet announces, in any order.
  Result AppendSegment(u32 length, CuxStream_i* stream) override;
  Result GetSegmentCount(u32* count) override;
  Result GetExtendedXmpGuid(char* guid) override;
  Result GetSegmentData(i32 index, CuxVariant_i* out) override;

 protected:
  CuxJPEGAPP1XmpParser();

 private:
  std::span<SegmentPayload> Payloads() override { return segments_; }
  void UpdatePayloads() override;
  void PrepareRewrite() override { Require(!segments_.empty(), ParseResultNotFound); }
  ChangeFlags Changes() override;

  /// Leaves the path at what the packet is to see, or tells why it does not lead there.
  Result RouteToPacket(const PathStep& step);
  Result GetRawSegment(u32 index, CuxVariant_i& out);
  Result SetInPacket(CuxPathBlockList_i* path, CuxVariant_i* value);
  void SetPacketFromValue(CuxVariant_i& value);
  /// Empty when the standard packet announces none, or cannot be parsed.
  const std::string& AnnouncedGuid();

  // These are in join_and_split.cpp.

  Ref<Block> NewPacket();
  /// Returns, and does not throw, the code with which the toolkit refuses the text.
  Result OpenPacket(ByteView text, Ref<Block>& packet);
  ByteView StandardText();
  /// OpenPacket on the standard packet.
  Result OpenStandardPacket(Ref<Block>& packet);
  /// Makes the hosted packet, unless there is one or no segment. Returns like OpenPacket.
  Result JoinSegments();
  /// Returns whether that took an edit of `packet`.
  bool JoinExtension(Block& packet);
  void SplitPacket();
  /// The payload of a packet that fits one segment.
  Bytes WholePayload();
  /// Those of one that does not.
  std::vector<Bytes> SplitPayloads();

  /// The standard segment, then the chunks.
  std::vector<SegmentPayload> segments_;
  /// So many of the last chunks have turned out not to make up this packet's extension: some of it
  /// is missing or comes twice, or it does not parse. They are carried along like any other unknown
  /// segment, and the standard packet keeps announcing them.
  std::size_t opaque_chunks_ = 0;
  std::optional<std::string> announced_guid_;
  /// Why the toolkit refused the standard packet, once it has.
  Result standard_refusal_ = ResultOk;

  Ref<Block> packet_;
  bool edited_ = false;
};

}  // namespace cux::jpeg
