#include "movie/nodes/free_node.h"

#include "paths/codecs/box_header.h"

namespace cux::movie {

Result CuxAtomFreeNode::Init(u32 size_field, u32 type, CuxStream_i* /*stream*/) {
  return type == kFreeBoxType ? SetSize(size_field) : ParseResultUnexpectedClass;
}

Result CuxAtomFreeNode::GetPayloadSize(u64* size) {
  return ParserBoundary([&] { Required(size) = size_ > kShortBoxHeader ? size_ : 0; });
}

Result CuxAtomFreeNode::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = size_; });
}

Result CuxAtomFreeNode::WriteAt(CuxStream_i* target, u64 /*base*/) {
  return ParserBoundary([&] { WriteFreeBox(Required(target), size_); });
}

Result CuxAtomFreeNode::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = false; });
}

Result CuxAtomFreeNode::Clone(CuxUnknown_i** out) {
  return ParserBoundary([&] {
    Required(out);
    *out = MakeObject<CuxAtomFreeNode>(size_).Detach();
  });
}

Result CuxAtomFreeNode::SetSize(u64 size) {
  size_ = size;
  return ResultOk;
}

Result CuxAtomFreeNode::SetFlags(u32 flags) {
  flags_ = flags;
  return ResultOk;
}

Result CuxAtomFreeNode::Grow(u64 count) {
  return IsResizable() ? SetSize(size_ + count) : ResultOk;
}

Result CuxAtomFreeNode::Shrink(u64 count) {
  if (!IsResizable()) return ResultOk;
  return count <= size_ ? SetSize(size_ - count) : ParseResultUnexpectedClass;
}

}  // namespace cux::movie
