#include "jpeg/root/segment_edits.h"

#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

/// The segments whose value may turn them from opaque to parsed, and back.
bool FollowsItsSignature(u32 marker) { return marker == kApp0 || marker == kApp13; }

Result ReplaceSegment(SegmentList& segments, SegmentHit hit, CuxVariant_i& value) {
  Segment& present = *hit.segment;
  if (present.kind.IsFrameHeader()) return ParseResultNotImplemented;
  if (hit.part > 0) return ParseResultOutOfRange;

  Segment replacement = segments.Maker().FromValue(present.Marker(), value);
  if (replacement.kind != present.kind) {
    if (!FollowsItsSignature(present.Marker())) return ParseResultBadFormat;
  } else if (!present.BlockNode()) {
    return present.node->SetValueAt(nullptr, &value);
  }
  replacement.payload = present.payload;
  present = std::move(replacement);
  return ResultOk;
}

/// "/[n]app1" and "/[n]app2" add a segment of whichever kind the value's signature tells.
Result AddBySignature(SegmentList& segments, SegmentAddress address, CuxVariant_i& value) {
  Segment segment = segments.Maker().FromValue(static_cast<u16>(address.kind.marker), value);
  if (!segment.type) return ParseResultBadFormat;
  if (address.index > 0 && !segments.FindSegment({address.kind, address.index - 1})) {
    return ParseResultOutOfRange;
  }
  segments.AppendToKind(std::move(segment));
  return ResultOk;
}

/// The type of a segment that is created for a path into it; null for an opaque one.
const SegmentType* TypeForPath(SegmentKind kind, u16 marker, CuxPathBlockList_i& path) {
  const bool is_parsed = kind.IsFrameHeader() || FollowsItsSignature(marker) || IsSharedApp(marker);
  if (!is_parsed || kind.subtype == SegmentSubtype::Unknown) return nullptr;
  Require(path.Current() != nullptr, ParseResultNotImplemented);
  const SegmentType* type = SegmentTypeOfElement(marker, path.Current()->GetKeyValue());
  Require(type != nullptr, ParseResultBadValueType);
  return type;
}

}  // namespace

Result SetInSegment(SegmentList& segments, SegmentHit hit, CuxPathBlockList_i& path,
                    CuxVariant_i* value) {
  const u16 marker = hit.segment->Marker();
  if (IsSharedApp(marker) || FollowsItsSignature(marker)) segments.ForgetPositions();
  const bool replaces = hit.segment->BlockNode()
                            ? !CuxJPEGMarkerBlockNode::GoesDeeper(marker, &path)
                            : FollowsItsSignature(marker) && !path.Current();
  if (replaces) return ReplaceSegment(segments, hit, Required(value));
  return hit.Node().SetValueAt(&path, value);
}

Result CreateSegment(SegmentList& segments, SegmentAddress address, CuxPathBlockList_i& path,
                     CuxVariant_i* value) {
  if (ReadOptionFlag(&path)) return ParseResultNotCreated;
  const SegmentKind kind = address.kind;
  if (!kind.IsFrameHeader() && !IsHeaderMarker(kind.marker)) return ParseResultNotFound;
  const u16 marker = kind.IsFrameHeader() ? kSof0 : static_cast<u16>(kind.marker);

  if (!CuxJPEGMarkerBlockNode::GoesDeeper(marker, &path)) {
    if (IsSharedApp(marker)) return AddBySignature(segments, address, Required(value));
    if (FollowsItsSignature(marker)) {
      segments.InsertSegment(segments.Maker().FromValue(marker, Required(value)), address.index);
      return ResultOk;
    }
  }
  Segment segment = segments.Maker().Empty(marker, TypeForPath(kind, marker, path));
  const Result result = segment.node->SetValueAt(&path, value);
  if (result == ResultOk) segments.InsertSegment(std::move(segment), address.index);
  return result;
}

}  // namespace cux::jpeg
