#include "jpeg/root/segment_edits.h"

#include "jpeg/segments/resource_continuation.h"
#include "paths/model/path_block_list.h"
#include "paths/vocabulary/keys.h"
#include "runtime/value/values.h"
#include "tiff/tiff_header.h"

namespace cux::jpeg {
namespace {

/// The segments whose value may turn them from opaque to parsed, and back.
bool FollowsItsSignature(u32 marker) { return marker == kApp0 || marker == kApp13; }

/// The further segments of XMP and ICC data tell which first one they belong to. Those that suit
/// the new first segment stay.
void KeepFurtherSegments(const Segment& present, Segment& replacement) {
  if (present.kind != kXmpKind && present.kind != kIccKind) return;
  const Ref<CuxVariant_i> payload = NewVariant();
  for (u32 part = 1, count = present.node->GetSegmentCount(); part < count; ++part) {
    Check(present.node->GetValueAt(EmptyPath().Get(), *payload, static_cast<i32>(part)));
    const Result result =
        replacement.BlockNode()->AppendSegment(ShapeOf(*payload).count, *VariantToStream(*payload));
    if (!IsContentFailure(result)) Check(result);
  }
}

Result ReplaceSegment(SegmentList& segments, SegmentHit hit, CuxVariant_i& value) {
  Segment& present = *hit.segment;
  if (present.kind.IsFrameHeader()) return ParseResultNotImplemented;
  if (hit.part > 0) return ParseResultOutOfRange;

  Segment replacement = segments.Maker().FromValue(present.Marker(), value);
  if (replacement.kind != present.kind) {
    if (!FollowsItsSignature(present.Marker())) return ParseResultBadFormat;
  } else if (!present.BlockNode()) {
    return present.node->SetValueAt(EmptyPath().Get(), &value);
  } else {
    KeepFurtherSegments(present, replacement);
  }
  replacement.payload = present.payload;
  present = std::move(replacement);
  return ResultOk;
}

/// Whether the first Exif segment is damaged, but not so badly that no program could read it.
bool HasSalvageableExif(SegmentList& segments) {
  const Segment* first = segments.FindSignedAs(kExifKind);
  if (!first || first->BlockNode()) return false;
  const Ref<CuxVariant_i> value = NewVariant();
  Check(first->node->GetValueAt(EmptyPath().Get(), *value, 0));
  const Bytes payload = OpaqueBytesOf(*value);
  if (payload.size() < kExifHeaderSize) return false;
  const ByteView structure = ByteView(payload).subspan(kExifHeaderSize);
  const std::optional<tiff::TiffHeader> header = tiff::TiffHeader::Decode(structure);
  return header && header->ifd0_offset < structure.size();
}

/// Whether the last image resource is cut short, so that readers would take a further segment for
/// the rest of it.
bool EndsInCutResource(SegmentList& segments) {
  ResourceContinuation resources;
  const Ref<CuxVariant_i> value = NewVariant();
  for (i32 index = 0; const SegmentHit hit = segments.FindSegment({{kApp13}, index}); ++index) {
    Check(hit.Node().GetValueAt(EmptyPath().Get(), *value, 0));
    const Ref<CuxMemoryStream_i> payload = VariantToStream(*value);
    if (HasSignature(BytesOf(*payload), kImageResourcesSignature)) {
      resources.Follow(BytesOf(*payload).subspan(kImageResourcesSignature.size()));
    }
  }
  return resources.IsCut();
}

/// Readers take the first Exif, XMP and frame header, and stop at the first EOI. So
/// a new segment may not go in front of one that the file has but that cannot be addressed.
void RequireNothingHidden(SegmentList& segments, SegmentKind added) {
  const bool is_picture = added.IsFrameHeader() || added.marker == kSos || added.marker == kEoi;
  Require(!(is_picture && segments.HasHiddenScan()), ParseResultUnsupportedContent);
  Require(!(added == kExifKind && HasSalvageableExif(segments)), ParseResultUnsupportedContent);
  if (added == kExifKind || added == kXmpKind) {
    const SegmentType* type =
        SegmentTypeOfElement(kApp1, added == kExifKind ? Key::Tiff : Key::Xmp);
    Require(!segments.MayHide(*type), ParseResultUnsupportedContent);
  }
}

/// "/[n]app1" and "/[n]app2" add a segment of whichever kind the value's signature tells.
Result AddBySignature(SegmentList& segments, SegmentAddress address, CuxVariant_i& value) {
  Segment segment = segments.Maker().FromValue(static_cast<u16>(address.kind.marker), value);
  if (!segment.type) return ParseResultBadFormat;
  if (address.index > 0 && !segments.FindSegment({address.kind, address.index - 1})) {
    return ParseResultOutOfRange;
  }
  RequireNothingHidden(segments, segment.kind);
  // A second Exif would go in front of the first, and either would hide the other.
  Require(segment.kind != kExifKind || !segments.FindSegment({kExifKind}),
          ParseResultUnsupportedContent);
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
  const SegmentKind kind = address.kind;
  if (FollowsItsSignature(kind.marker) && !path.Current()) RequirePayloadType(Required(value));
  if (ReadOptionFlag(&path)) return ParseResultNotCreated;
  if (!kind.IsFrameHeader() && !IsHeaderMarker(kind.marker)) return ParseResultNotFound;
  const u16 marker = kind.IsFrameHeader() ? kSof0 : static_cast<u16>(kind.marker);

  if (!CuxJPEGMarkerBlockNode::GoesDeeper(marker, &path)) {
    if (IsSharedApp(marker)) return AddBySignature(segments, address, Required(value));
    if (FollowsItsSignature(marker)) {
      segments.InsertSegment(segments.Maker().FromValue(marker, Required(value)), address.index);
      return ResultOk;
    }
  }
  RequireNothingHidden(segments, kind);
  Require(marker != kApp13 || !EndsInCutResource(segments), ParseResultUnsupportedContent);
  Segment segment = segments.Maker().Empty(marker, TypeForPath(kind, marker, path));
  const Result result = segment.node->SetValueAt(&path, value);
  if (result == ResultOk) segments.InsertSegment(std::move(segment), address.index);
  return result;
}

}  // namespace cux::jpeg
