#pragma once

#include "movie/nodes/leaf_node.h"

namespace cux::movie {

/// An entry of the key table: a 'mdta' box whose payload is the key in UTF-8, without a NUL.
class CuxAtomMdtaNode : public Extended<ValueNode, CuxBaseAtomMdtaNodePrivate_i> {
 public:
  using IdentityFace = CuxBaseAtomMdtaNodePrivate_i;

  Result GetKey(CuxVariant_i* text) override;

  /// Fails for an entry without one.
  std::u16string KeyText();
  Bytes Encode(CuxVariant_i& value) override;

 protected:
  Result Decode(CuxVariant_i& value) override;
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomMdtaNode>(); }
};

}  // namespace cux::movie
