#pragma once

#include <memory>

#include "jpeg/nodes/marker_block_node.h"
#include "jpeg/root/segment_kind.h"
#include "paths/changes/placement.h"

namespace cux::jpeg {

/// An entry of the root's list of segments.
struct Segment {
  SegmentKind kind;
  /// What the signature says, even of a segment that is kept opaque.
  const SegmentType* type = nullptr;
  /// Where it was found, from the start of the JPEG. A segment that an edit added has offset 0.
  Extent payload;
  /// Null until something is asked of the segment. Up to then its kind is only the signature's.
  std::unique_ptr<SegmentNode> node;

  u16 Marker() const { return static_cast<u16>(kind.marker); }
  bool IsLive() const { return !node || !node->IsRemoved(); }
  bool IsSignedAs(SegmentSubtype subtype) const { return type && type->subtype == subtype; }

  /// Null for a node whose payload is opaque.
  CuxJPEGMarkerBlockNode* BlockNode() const { return node ? node->AsBlockNode() : nullptr; }
};

/// A whole payload is given as bytes or as a block; any other value fails.
void RequirePayloadType(CuxVariant_i& value);

/// Makes the segments that edits add, and the parsers of all segments.
class SegmentMaker {
 public:
  /// The maker is a part of `root`.
  SegmentMaker(u32 format_code, CuxBaseParsePrivate_i& root)
      : format_code_(format_code), root_(&root) {}

  void SetFormatCode(u32 code) { format_code_ = code; }

  Ref<Block> NewParser(const SegmentType& type, u16 marker) const {
    return CreateBlockParser(type, marker, format_code_, root_);
  }

  /// A segment without content: with a parser of `type`, or opaque when that is null.
  Segment Empty(u16 marker, const SegmentType* type) const;

  /// The segment whose whole payload is `value`, with the parser that its signature calls for.
  Segment FromValue(u16 marker, CuxVariant_i& value) const;

 private:
  u32 format_code_;
  CuxBaseParsePrivate_i* root_;
};

}  // namespace cux::jpeg
