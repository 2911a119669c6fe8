#pragma once

#include "movie/hosted/hosted_node.h"

namespace cux::movie {

/// The 'XMP_' box, whose payload is an XMP packet. The packet is parsed when a path first needs it.
class CuxAtomXMPNode : public HostedNode {
 public:
  CuxAtomXMPNode();

 protected:
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomXMPNode>(); }
  Ref<Parser> OpenCopy(ByteView content) override;
  /// A shorter packet is padded to the size of the stored one.
  Bytes PayloadFor(Bytes content) override;
};

}  // namespace cux::movie
