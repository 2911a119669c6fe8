#include "raw3/boxes/atom_node.h"

#include "raw3/boxes/box_types.h"
#include "raw3/fields/leaf_nodes.h"

namespace cux::raw3 {

CuxZRXAtomNode CuxZRXAtomNode::Read(const Range& rest, Nesting nesting) {
  const std::optional<BoxHeader> header = ReadBoxHeader(*rest.stream, rest.offset);
  CuxZRXAtomNode node;
  node.type_ = header ? header->type : 0;
  node.is_box_ = node.type_ != 0 && header->EndsBy(rest.End()) &&
                 (node.type_ != kUuidBoxType || header->extended_type);
  if (node.is_box_) {
    const Range payload = rest.Part(header->length, header->PayloadSize());
    node.key_ = KeyOfBox(*header);
    node.is_slack_ = node.type_ == kFreeBoxType;
    node.payload_ = CreateZRXBoxNode(node.key_, payload, nesting.Deeper());
  } else {
    node.is_slack_ = rest.IsAllZero();
    node.payload_ = std::make_unique<CuxZRXBinaryNode>(rest);
  }
  return node;
}

u64 CuxZRXAtomNode::GetSize() const {
  const u64 size = payload_->GetSize();
  return is_box_ ? BoxHeaderLength(size) + size : size;
}

void CuxZRXAtomNode::WriteTo(CuxStream_i& target) const {
  if (is_box_) WriteBoxHeader(target, type_, payload_->GetSize());
  WriteChecked(*payload_, target);
}

}  // namespace cux::raw3
