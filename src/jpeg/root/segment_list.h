#pragma once

#include <map>
#include <span>
#include <vector>

#include "jpeg/root/header_walk.h"
#include "jpeg/root/segment.h"

namespace cux::jpeg {

struct SegmentHit {
  Segment* segment = nullptr;
  /// Which of the segments that the node stands for was asked for; negative for none in particular.
  i32 part = -1;

  explicit operator bool() const { return segment != nullptr; }
  SegmentNode& Node() const { return *segment->node; }
};

/// The segments of a JPEG in file order.
///
/// The walk only notes where each lies. A segment is settled when a request first concerns its
/// kind: it gets its node, joins the node of an earlier segment, or turns out to be opaque. So
/// reading a tag parses neither XMP nor ICC data. Settling and inserting move the entries.
class SegmentList {
 public:
  explicit SegmentList(SegmentMaker maker) : maker_(maker) {}
  /// Walks the header of the JPEG that takes the range `jpeg` of the stream.
  SegmentList(SegmentMaker maker, CuxStream_i& source, Extent jpeg, JpegEnd end = JpegEnd::OfFile);

  const SegmentMaker& Maker() const { return maker_; }
  void SetFormatCode(u32 code);

  /// Fails for the fault that keeps a file from opening: a bad frame header.
  void RequireOpenable();

  /// Where the bytes begin that no segment covers and that a rebuild carries through.
  u64 TailOffset() const { return tail_offset_; }
  bool HasUnloadedScan() const { return scan_unloaded_; }
  /// Whether the rest of the header, and with it the picture, lies behind bytes that are no
  /// segment.
  bool HasHiddenScan() const { return hidden_length_ != 0; }
  /// Whether the signature of `type` stands behind such bytes.
  bool MayHide(const SegmentType& type) const;
  /// Fails when the source ends in its header: an image or a trailer behind it would be read as
  /// more of that header.
  void RequireEndedHeader();
  /// Makes segments of the scan and the EOI, which lie in front of the offset `end`.
  void LoadScanAndEndOfImage(u64 end);

  /// A segment that is not removed.
  SegmentHit FindSegment(SegmentAddress address);
  /// The first live segment with the signature of `kind`, even if it is kept opaque; or null.
  Segment* FindSignedAs(SegmentKind kind);
  /// Must precede an edit that may remove a segment or change how many a node stands for.
  void ForgetPositions() { positions_.clear(); }

  /// Adds the `index`-th segment of its kind, in the place of a removed one if there is such.
  void InsertSegment(Segment segment, i32 index);
  /// Adds a segment behind those of its kind.
  void AppendToKind(Segment segment);
  /// Gives a segment of the file a node without a parser.
  void MakeOpaque(Segment& segment);

  /// Settles every segment.
  std::span<Segment> All();

  ChangeFlags GetModifiedFlags() const;
  void WriteInPlace(CuxStream_i& stream);
  void DropWriteRecords(Drop how);

  /// Visits the segments that a rebuild writes. Nothing follows an EOI.
  template <class Visit>
  void ForEachWritten(Visit&& visit) {
    for (const Segment& segment : All()) {
      if (!segment.IsLive()) continue;
      visit(segment);
      if (segment.Marker() == kEoi) return;
    }
  }

 private:
  /// What becomes of a fault that keeps a file from opening, when it shows.
  enum class OnGraveFault { KeepOpaque, Fail };

  template <class Predicate>
  void SettleIf(Predicate concerns, OnGraveFault policy = OnGraveFault::KeepOpaque);
  void SettleFor(SegmentKind request);
  void Settle(Segment& segment, CuxJPEGMarkerBlockNode* first, OnGraveFault policy);
  /// Gives the segment a parser or, with `first`, hands it to that node.
  Result Parse(Segment& segment, CuxJPEGMarkerBlockNode* first);
  const std::vector<SegmentHit>& PositionsOf(SegmentKind request);

  SegmentMaker maker_;
  Ref<CuxStream_i> source_;
  u64 start_ = 0;
  std::vector<Segment> segments_;
  u64 tail_offset_ = 0;
  u64 hidden_length_ = 0;
  bool scan_unloaded_ = false;
  bool cut_in_header_ = false;
  bool frame_headers_complete_ = true;
  /// For each request that has been counted through, what its indexes lead to.
  std::map<SegmentKind, std::vector<SegmentHit>> positions_;
};

}  // namespace cux::jpeg
