/*
 * Builds the segments that edits add, each with a node from the start. Empty chooses between a
 * node with a parser and an opaque one, and FromValue first classifies the payload to make that
 * choice, then fills the node.
 */
#include "jpeg/root/segment.h"

#include "jpeg/nodes/marker_node.h"
#include "paths/model/path_block_list.h"
#include "paths/parsers/child_requests.h"
#include "runtime/value/values.h"

namespace cux::jpeg {

void RequirePayloadType(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  Require(shape.IsBytes() || shape.IsScalar(VariantType::Object), ParseResultBadValueType);
}

Segment SegmentMaker::Empty(u16 marker, const SegmentType* type) const {
  Segment segment = {SegmentKind::Of(marker, type), type, {}, nullptr};
  if (type) {
    segment.node = std::make_unique<CuxJPEGMarkerBlockNode>(marker, NewParser(*type, marker),
                                                            CuxJPEGMarkerBlockNode::Origin::Edit);
  } else {
    segment.node = std::make_unique<CuxJPEGMarkerNode>(marker);
  }
  return segment;
}

Segment SegmentMaker::FromValue(u16 marker, CuxVariant_i& value) const {
  RequirePayloadType(value);
  // A block is turned into bytes as well, since the signature is what decides the type.
  const Ref<CuxMemoryStream_i> stream = VariantToStream(value);
  const ByteView payload = BytesOf(*stream);

  Segment segment = Empty(marker, ClassifySegment(marker, payload));
  if (CuxJPEGMarkerBlockNode* node = segment.BlockNode()) {
    Check(InitOnWhole(node->GetBlockParser(), *stream));
  } else {
    // Without a recognised signature there is no parser to take a block, so only plain bytes can
    // become the opaque payload.
    Require(ShapeOf(value).IsBytes(), ParseResultBadFormat);
    Check(segment.node->SetValueAt(EmptyPath().Get(), &value));
  }
  return segment;
}

}  // namespace cux::jpeg
