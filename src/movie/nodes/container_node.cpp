#include "movie/nodes/container_node.h"

#include "movie/tree/box_types.h"
#include "paths/parsers/child_requests.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

/// A level of nesting costs a file 8 bytes and this library a few frames of stack.
constexpr u32 kMaxDepth = 32;

Ref<CuxMemoryStream_i> PayloadFrom(CuxVariant_i& value) {
  if (!ShapeOf(value).IsScalar(VariantType::Object)) return NewMemoryStream(OpaqueBytesOf(value));
  return ObjectToStream(*ObjectOf<CuxBaseBlockParse_i>(value));
}

}  // namespace

Ref<BoxParser> CuxAtomBlockNode::CreateChildParser() {
  BoxContext inside = context_;
  ++inside.depth;
  return NewParser(Type(), inside);
}

Result CuxAtomBlockNode::Parse() {
  if (context_.depth >= kMaxDepth) return ParseResultBadFormat;
  parser_ = CreateChildParser();
  return parser_->Attach(*stream_, Type(), StoredPayload());
}

void CuxAtomBlockNode::StartEmpty() {
  parser_ = CreateChildParser();
  parser_->Create(Type());
}

Result CuxAtomBlockNode::Get(const Address& address, CuxVariant_i& value) {
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  return parser_->GetValueAt(address.path, &value);
}

Result CuxAtomBlockNode::Set(const Address& address, CuxVariant_i& value, u64 limit) {
  const bool whole = !address.GoesBelow();
  if (whole && !IsParentPaddingResizable()) return ParseResultNotImplemented;
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  if (!whole) return parser_->Set(address.path, value, limit);
  ReplacePayload(value, limit);
  return ResultOk;
}

Result CuxAtomBlockNode::Erase(const Address& address, u64 limit) {
  if (!address.GoesBelow() && !IsParentPaddingResizable()) return ParseResultNotImplemented;
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  return parser_->Erase(address.path, limit);
}

Result CuxAtomBlockNode::List(const Address& address, CuxVariant_i& names) {
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  return parser_->GetChildNamesAt(address.path, &names);
}

bool CuxAtomBlockNode::Has(const Address& address) {
  return address.SuitsContainer() && ExistsIn(*parser_, address.path);
}

bool CuxAtomBlockNode::IsParentPaddingResizable() const {
  if (!context_.parent) return false;
  const auto list = TryQuery<CuxBaseAtomBlockParsePrivate_i>(*context_.parent.Get());
  return list && (list->GetPaddingFlags() & kPaddingResizable) != 0;
}

void CuxAtomBlockNode::ReplacePayload(CuxVariant_i& value, u64 limit) {
  const Ref<CuxMemoryStream_i> payload = PayloadFrom(value);
  Ref<BoxParser> parser = CreateChildParser();
  Check(parser->Attach(*payload, Type(), {0, SizeOf(*payload)}));
  Require(parser->Size() <= limit, ParseResultTooLarge);
  parser_ = std::move(parser);
  flags_.MarkResized();
}

void CuxAtomBlockNode::Patch(CuxStream_i& stream) {
  // The parser of a replaced payload knows no positions in the file.
  if (flags_.modified) {
    BoxNode::Patch(stream);
  } else {
    parser_->Patch(stream);
  }
}

void CuxAtomBlockNode::Forget(Drop how) {
  BoxNode::Forget(how);
  parser_->Forget(how);
}

}  // namespace cux::movie
