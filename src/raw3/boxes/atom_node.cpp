#include "raw3/boxes/atom_node.h"

#include "raw3/boxes/box_types.h"
#include "raw3/fields/leaf_nodes.h"

namespace cux::raw3 {

CuxZRXAtomNode CuxZRXAtomNode::Read(const Range& rest, Nesting nesting) {
  const std::optional<BoxHeader> header = ReadBoxHeader(*rest.stream, rest.offset);
  const bool is_box = header && header->type != kNoHeader && header->EndsBy(rest.End()) &&
                      (header->type != kUuidBoxType || header->extended_type);
  if (!is_box) {
    return {Raw3Key::Unknown, kNoHeader, rest.IsAllZero(),
            std::make_unique<CuxZRXBinaryNode>(rest)};
  }

  const u32 key = KeyOfBox(*header);
  const Range payload = rest.Part(header->length, header->PayloadSize());
  return {key, header->type, key == kFreeBoxType, CreateZRXBoxNode(key, payload, nesting.Deeper())};
}

u64 CuxZRXAtomNode::GetSize() const {
  const u64 size = payload_->GetSize();
  return type_ == kNoHeader ? size : BoxHeaderLength(size) + size;
}

void CuxZRXAtomNode::WriteTo(CuxStream_i& target) const {
  if (type_ != kNoHeader) WriteBoxHeader(target, type_, payload_->GetSize());
  WriteChecked(*payload_, target);
}

}  // namespace cux::raw3
