#include "zr3/boxes/atom_node.h"

#include "zr3/boxes/box_types.h"
#include "zr3/fields/leaf_nodes.h"

namespace cux::zr3 {
namespace {

/// The rest of a list behind a damaged header. The boxes that lie in it can no longer be told
/// apart, but offsets still lead into them; so whatever looks like a type counts as a box.
class CuxZRXUnknownNode : public CuxZRXBinaryNode {
 public:
  using CuxZRXBinaryNode::CuxZRXBinaryNode;

  bool HoldsBox(u32 type) override { return range_.Contains(ToBytes(type, kBigEndian)); }
};

bool IsBox(const BoxHeader& header, u64 limit) {
  return header.type != 0 && header.EndsBy(limit) &&
         (header.type != kUuidBoxType || header.extended_type);
}

}  // namespace

CuxZRXAtomNode CuxZRXAtomNode::Read(const Range& rest, Nesting nesting) {
  const std::optional<BoxHeader> header = ReadBoxHeader(*rest.stream, rest.offset);
  CuxZRXAtomNode node;
  if (header && IsBox(*header, rest.End())) {
    const Range payload = rest.Part(header->length, header->PayloadSize());
    node.key_ = KeyOfBox(*header);
    node.type_ = header->type;
    node.is_slack_ = header->type == kFreeBoxType;
    node.payload_ = CreateZRXBoxNode(node.key_, payload, nesting.Deeper());
  } else {
    node.is_slack_ = rest.IsAllZero();
    node.payload_ = std::make_unique<CuxZRXUnknownNode>(rest);
  }
  return node;
}

u64 CuxZRXAtomNode::GetSize() const {
  const u64 size = payload_->GetSize();
  return type_ ? BoxHeaderLength(size) + size : size;
}

void CuxZRXAtomNode::WriteTo(CuxStream_i& target) const {
  if (type_) WriteBoxHeader(target, *type_, payload_->GetSize());
  WriteChecked(*payload_, target);
}

}  // namespace cux::zr3
