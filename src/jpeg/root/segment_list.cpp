/*
 * Holds the segments of a JPEG and parses them only when something asks for their kind. The
 * constructor walks the header and records where each segment lies and what its signature says.
 * Lookups then settle the segments they concern: each gets a parsed node, gets an opaque one, or
 * joins the node of an earlier segment. Cached positions point into the vector, so whatever adds,
 * erases or reclassifies entries must forget them.
 */
#include "jpeg/root/segment_list.h"

#include <algorithm>

#include "jpeg/nodes/marker_node.h"
#include "jpeg/root/header_walk.h"
#include "jpeg/root/segment_order.h"
#include "jpeg/segments/resource_continuation.h"
#include "runtime/object/scope_guard.h"

namespace cux::jpeg {
namespace {

constexpr std::size_t kUsualSegmentCount = 16;
/// Marks the entry of a segment that has joined the node of another.
constexpr SegmentKind kJoined = {};

/// Whether a frame header can be seen to hold all its components without parsing it.
bool ShowsAllComponents(ByteView frame_header) {
  constexpr std::size_t kCountOffset = 5;
  constexpr std::size_t kComponentSize = 3;
  // The component count is the byte behind precision, height and width, and each component takes 3
  // bytes. Three components need 6 + 9 = 15 bytes, which is just more than 5 + 9.
  return frame_header.size() > kCountOffset &&
         frame_header.size() > kCountOffset + frame_header[kCountOffset] * kComponentSize;
}

/// Whether a new segment counts `other` among those of its kind.
bool IsOfKind(const Segment& other, SegmentKind kind) {
  // In APP1 and APP2 each subtype is counted by itself. For other markers the marker alone
  // decides, so an opaque APP13 counts together with a parsed one.
  if (kind.IsFrameHeader()) return other.kind.IsFrameHeader();
  return IsSharedApp(kind.marker) ? other.kind == kind : other.kind.marker == kind.marker;
}

}  // namespace

SegmentList::SegmentList(SegmentMaker maker, CuxStream_i& source, Extent jpeg, JpegEnd end)
    : maker_(maker), source_(&source), start_(jpeg.offset) {
  segments_.reserve(kUsualSegmentCount);
  HeaderWalk walk(source, jpeg, end);
  ResourceContinuation resources;
  while (const std::optional<FoundSegment> found = walk.Next()) {
    const SegmentType* type = ClassifySegment(found->marker, found->head);
    // The rest of a resource that the segment before left cut is no start of resources of its own,
    // so it is kept opaque in spite of its signature.
    if (type && type->subtype == SegmentSubtype::ImageResources &&
        resources.ContinuesCutResource(source,
                                       {start_ + found->payload.offset, found->payload.length})) {
      type = nullptr;
    }
    // One header that falls short is enough to make RequireOpenable parse the frame headers.
    if (IsFrameHeader(found->marker)) frame_headers_complete_ &= ShowsAllComponents(found->head);
    segments_.push_back({SegmentKind::Of(found->marker, type), type, found->payload, nullptr});
  }
  tail_offset_ = walk.Offset();
  scan_unloaded_ = walk.StoppedAtScan();
  cut_in_header_ = walk.RanOut();
  hidden_length_ = walk.HiddenLength();
}

bool SegmentList::MayHide(const SegmentType& type) const {
  return HasHiddenScan() &&
         FindBytes(*source_, {start_ + tail_offset_, hidden_length_}, type.signature);
}

void SegmentList::RequireEndedHeader() {
  // A header that ran out of bytes still passes if the list has a live scan segment.
  Require(!cut_in_header_ || FindSegment({{kSos}}), ParseResultBadData);
}

void SegmentList::SetFormatCode(u32 code) {
  // Existing nodes have to be told, while segments without a node get the new code from the maker
  // when they are parsed.
  for (const Segment& segment : segments_) {
    if (segment.node) segment.node->SetFormatCode(code);
  }
  maker_.SetFormatCode(code);
}

Result SegmentList::Parse(Segment& segment, CuxJPEGMarkerBlockNode* first) {
  const auto length = static_cast<u32>(segment.payload.length);
  SeekTo(*source_, start_ + segment.payload.offset);
  // A joining segment gets no node of its own; Settle marks it so that SettleIf erases its entry.
  if (first) return first->AppendSegment(length, *source_);

  Ref<Block> parser = maker_.NewParser(*segment.type, segment.Marker());
  const Result result = parser->Init(source_.Get(), kLittleEndian, start_, length);
  if (Failed(result)) return result;
  segment.node = std::make_unique<CuxJPEGMarkerBlockNode>(segment.Marker(), std::move(parser),
                                                          CuxJPEGMarkerBlockNode::Origin::File);
  return ResultOk;
}

void SegmentList::Settle(Segment& segment, CuxJPEGMarkerBlockNode* first, OnGraveFault policy) {
  if (!segment.type) return MakeOpaque(segment);
  const Result result = Parse(segment, first);
  if (Failed(result)) {
    const bool is_grave = !first && segment.kind.IsFrameHeader();
    // A failure that is not about the content always leaves here. Bad content makes the segment
    // opaque, except in a frame header under OnGraveFault::Fail, where it is reported too.
    Require(IsContentFailure(result) && !(is_grave && policy == OnGraveFault::Fail), result);
    MakeOpaque(segment);
  } else if (first) {
    segment.kind = kJoined;
  }
}

template <class Predicate>
void SegmentList::SettleIf(Predicate concerns, OnGraveFault policy) {
  bool any_joined = false;
  // Erasing waits until the loops are done, because it would move the entries they run over. The
  // guard also does it when a later segment throws, so no joined entry without a node stays
  // behind.
  const ScopeGuard drop_joined([&] {
    const auto is_joined = [](const Segment& segment) { return segment.kind == kJoined; };
    if (any_joined && std::erase_if(segments_, is_joined) != 0) ForgetPositions();
  });
  std::map<SegmentKind, CuxJPEGMarkerBlockNode*> first_of_kind;
  // Those that only join find the segment they join in the first round, which tells whether
  // there are any.
  bool any_joining = false;
  for (const bool joining : {false, true}) {
    if (joining && !any_joining) break;
    for (Segment& segment : segments_) {
      if (!concerns(segment.kind)) continue;
      const bool only_joins = segment.type && segment.type->OnlyJoins();
      any_joining |= only_joins;
      if (only_joins != joining) continue;
      CuxJPEGMarkerBlockNode* alone = nullptr;
      const bool spans = segment.type && segment.type->SpansSegments();
      // A spanning type shares one slot per kind, while any other segment sees a fresh null and
      // gets its own parser. Of three ICC segments that parse, the first fills the slot and the
      // other two join it, which leaves one entry. The reference is taken before Settle, which may
      // change the segment's kind.
      CuxJPEGMarkerBlockNode*& first = spans ? first_of_kind[segment.kind] : alone;
      if (!segment.node) {
        Settle(segment, first, policy);
        any_joined |= segment.kind == kJoined;
      }
      // A segment that turned out opaque leaves the slot empty, so the next one of the kind can
      // become the first.
      if (spans && !first) first = segment.BlockNode();
    }
  }
}

void SegmentList::SettleFor(SegmentKind request) {
  // Any segment of the marker may turn out to be opaque.
  if (request.subtype == SegmentSubtype::Unknown) request.subtype = SegmentSubtype::None;
  SettleIf([&](SegmentKind kind) { return request.Covers(kind); });
}

// The span holds until the list next gains or loses an entry.
std::span<Segment> SegmentList::All() {
  SettleIf([](SegmentKind /*kind*/) { return true; });
  return segments_;
}

void SegmentList::RequireOpenable() {
  // When every frame header shows all its components, nothing is parsed here.
  if (frame_headers_complete_) return;
  SettleIf([](SegmentKind kind) { return kind.IsFrameHeader(); }, OnGraveFault::Fail);
}

void SegmentList::MakeOpaque(Segment& segment) {
  segment.node =
      std::make_unique<CuxJPEGMarkerNode>(segment.Marker(), *source_, start_, segment.payload);
  ForgetPositions();
  // An opaque Exif becomes {kApp1, Unknown} and is then addressed as an unknown segment, but its
  // type stays, which lets FindSignedAs find it. A frame header keeps its kind, so requests for
  // the frame header still cover it.
  if (!segment.kind.IsFrameHeader()) segment.kind = SegmentKind::Of(segment.Marker(), nullptr);
}

void SegmentList::LoadScanAndEndOfImage(u64 end) {
  // The tail must stand at the scan's marker. With the tail at 600, an end at 1000 and an EOI at
  // 998, the scan is 602 to 998 and the EOI entry lies at 1000 with length 0. A scan that reaches
  // the end gets no EOI entry.
  const u64 scan_offset = tail_offset_ + kMarkerSize;
  Require(scan_offset <= end, ParseResultBadFormat);
  const Extent scan = {scan_offset,
                       FindEndOfImage(*source_, {start_ + scan_offset, end - scan_offset})};

  ForgetPositions();
  segments_.reserve(segments_.size() + 2);
  segments_.push_back({{kSos}, nullptr, scan, nullptr});
  tail_offset_ = scan.End();
  if (tail_offset_ < end) {
    tail_offset_ += kMarkerSize;
    segments_.push_back({{kEoi}, nullptr, {tail_offset_, 0}, nullptr});
  }
  scan_unloaded_ = false;
}

const std::vector<SegmentHit>& SegmentList::PositionsOf(SegmentKind request) {
  if (const auto known = positions_.find(request); known != positions_.end()) return known->second;
  // Has to come before hits are collected, since settling can erase entries and change kinds.
  SettleFor(request);
  std::vector<SegmentHit> positions;
  for (Segment& segment : segments_) {
    if (!request.Covers(segment.kind) || !segment.IsLive()) continue;
    // A request for the bare marker counts joined segments one by one. With an Exif followed by an
    // XMP of three parts, index 0 is the Exif and 1 to 3 are parts 0 to 2 of the XMP.
    const u32 count = request.IsAnySharedApp() ? std::max(segment.node->GetSegmentCount(), 1U) : 1;
    for (u32 part = 0; part < count; ++part) {
      positions.push_back({&segment, static_cast<i32>(part)});
    }
  }
  return positions_[request] = std::move(positions);
}

SegmentHit SegmentList::FindSegment(SegmentAddress address) {
  if (address.index > 0) {
    const std::vector<SegmentHit>& positions = PositionsOf(address.kind);
    const auto index = static_cast<std::size_t>(address.index);
    return index < positions.size() ? positions[index] : SegmentHit{};
  }
  SettleFor(address.kind);
  for (Segment& segment : segments_) {
    // For 0 and -1 the first live segment is the answer, without building the positions. The hit
    // passes the index on, so its part may be -1.
    if (address.kind.Covers(segment.kind) && segment.IsLive()) return {&segment, address.index};
  }
  return {};
}

Segment* SegmentList::FindSignedAs(SegmentKind kind) {
  SettleFor(kind);
  const auto found = std::ranges::find_if(segments_, [&](const Segment& segment) {
    return segment.IsSignedAs(kind.subtype) && segment.IsLive();
  });
  return found == segments_.end() ? nullptr : &*found;
}

void SegmentList::InsertSegment(Segment segment, i32 index) {
  const i32 wanted = std::max(index, 0);
  i32 count = 0;
  ForgetPositions();
  for (Segment& other : segments_) {
    if (!IsOfKind(other, segment.kind)) continue;
    // Removed entries count as well, and the one at the wanted index is replaced where it stands.
    // If the second of three APP13 entries is removed, index 1 fills its place again.
    if (count++ == wanted && !other.IsLive()) {
      other = std::move(segment);
      return;
    }
  }
  // A picture has one frame header.
  Require(wanted <= (segment.kind.IsFrameHeader() ? 0 : count), ParseResultOutOfRange);
  AppendToKind(std::move(segment));
}

// Inserting may move the entries, so pointers and hits that were taken before are no longer valid.
void SegmentList::AppendToKind(Segment segment) {
  ForgetPositions();
  const auto position = static_cast<std::ptrdiff_t>(InsertionPoint(segments_, segment.kind));
  segments_.insert(segments_.begin() + position, std::move(segment));
}

ChangeFlags SegmentList::GetModifiedFlags() const {
  ChangeFlags flags;
  for (const Segment& segment : segments_) {
    // A segment without a node has never been settled, so it has no edits to report.
    if (segment.node) flags |= segment.node->GetModifiedFlags();
  }
  return flags;
}

void SegmentList::WriteInPlace(CuxStream_i& stream) {
  for (const Segment& segment : segments_) {
    if (segment.node) segment.node->WriteInPlace(stream);
  }
}

void SegmentList::DropWriteRecords(Drop how) {
  for (const Segment& segment : segments_) {
    // Removed segments are passed over and keep their records, although WriteInPlace does call
    // them.
    if (segment.node && segment.IsLive()) segment.node->DropWriteRecords(how);
  }
}

}  // namespace cux::jpeg
