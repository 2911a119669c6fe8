/*
 * Hands the rest of a path to a parser opened on the bytes of one field, and writes the field back
 * afterwards. A request goes through Serve and Forward to the parser, and an edit that succeeds is
 * remembered. From then on the parser's change flags decide whether the field is copied from its
 * range, patched in place or written anew. TIFF data may also shrink within its field, and an edit
 * of an XMP packet goes through a trial.
 */
#include "zr3/hosted/hosted_nodes.h"

#include "paths/parsers/child_requests.h"
#include "runtime/io/staged_stream.h"
#include "runtime/object/class_table.h"
#include "runtime/object/scope_guard.h"

namespace cux::zr3 {
namespace {

Result Forward(const Request& request, CuxBaseBlockParse_i& parser) {
  switch (request.operation) {
    case Operation::Get:
      return parser.GetValueAt(request.path, request.value);
    case Operation::Set:
      return parser.SetValueAt(request.path, request.value);
    case Operation::Remove:
      return parser.RemoveAt(request.path);
    case Operation::Names:
      return parser.GetChildNamesAt(request.path, request.value);
    case Operation::NamesEx:
      return parser.GetChildNamesExAt(request.path, request.value);
    case Operation::Exists:
      break;
  }
  bool exists = false;
  const Result result = parser.ExistsAt(request.path, &exists);
  // The parser reports absence through the flag of a successful call, while a request answers it
  // with ParseResultNotFound. A failed call keeps its own code.
  return Failed(result) || exists ? result : ParseResultNotFound;
}

Result WriteAnew(HostedRoot& root, CuxStream_i& target) { return root.WriteAt(&target, 0); }

Result WriteAnew(Block& block, CuxStream_i& target) {
  u32 offset = 0;
  return block.WriteAt(&target, 0, &offset);
}

Ref<HostedRoot> Opened(Ref<HostedRoot> root, const Range& range) {
  OpenRootAt(*root, *range.stream, 0, {range.offset, range.length});
  return root;
}

Ref<HostedRoot> NewTiffParser(ZRXTiffKind kind) {
  Ref<HostedRoot> root = NewInstance<HostedRoot>(ClassId::ZRXTiffParser);
  // The kind is set before the parser is opened, so that the first directory is made with it.
  Check(Query<CuxZRXTiffParser_i>(*root)->SetTiffKind(kind));
  return root;
}

Ref<Block> OpenedXmp(const Range& range) {
  Ref<Block> packet = NewInstance<Block>(ClassId::XMPParser);
  Check(InitAt(*packet, *range.stream, 0, {range.offset, range.length}));
  return packet;
}

}  // namespace

template <class Parser>
Result CuxZRXHostedNode<Parser>::Serve(const Request& request, const PathStep& step) {
  if (!HasLeafIndex(step.Element())) return ParseResultNotFound;
  // The box cannot be without its data.
  if (request.Is(Operation::Remove) && step.IsLast()) return ParseResultNotImplemented;

  // A trailer is only ever looked for at the end of a file.
  if (request.Is(Operation::Set) && PathStep(request.path).Is(Key::OptionalData)) {
    return ParseResultNotImplemented;
  }
  const Result result = Forward(request, *parser_);
  // A failed edit does not set the flag, so a field without any other edit is still copied as
  // stored.
  if (request.IsEdit() && Succeeded(result)) edited_ = true;
  return result;
}

template <class Parser>
void CuxZRXHostedNode<Parser>::WriteInPlace(CuxStream_i& target) {
  const ChangeFlags changes = Changes();
  if (!changes.Any()) return;
  Require(!changes.size_changed, ParseResultFailed);

  // The parser writes where offsets in the data tell it to, which may be outside the field.
  const Ref<StagedStream> staged = MakeObject<StagedStream>(*range_.stream);
  const ScopeGuard forget([this] { Ignore(parser_->DropWriteRecords(Drop::All)); });
  Check(parser_->WriteInPlace(staged.Get()));
  for (const auto& [position, bytes] : staged->StagedEdits()) {
    // Positions count from the start of the stream. A field at 100 of length 50 takes 10 bytes at
    // 140, which end at 150, but not at 141.
    Require(position >= range_.offset && Fits(position, bytes.size(), range_.End()),
            ParseResultFailed);
    WriteExactAt(target, position, bytes);
  }
}

template <class Parser>
u64 CuxZRXHostedNode<Parser>::GetSize() {
  return Changes().Any() ? WrittenSize32Of(*parser_) : range_.length;
}

template <class Parser>
void CuxZRXHostedNode<Parser>::WriteTo(CuxStream_i& target) {
  if (!Changes().Any()) return range_.CopyTo(target);
  const ScopeGuard forget([this] { Ignore(parser_->DropWriteRecords(Drop::All)); });
  Check(WriteAnew(*parser_, target));
}

template <class Parser>
ChangeFlags CuxZRXHostedNode<Parser>::Changes() {
  return edited_ ? FlagsOf(*parser_) : ChangeFlags{};
}

// The header declares both instantiations extern, so they have to be made here, where the bodies
// are.
template class CuxZRXHostedNode<HostedRoot>;
template class CuxZRXHostedNode<Block>;

CuxZRXTiffNode::CuxZRXTiffNode(const Range& range, ZRXTiffKind kind)
    : CuxZRXHostedNode(range, Opened(NewTiffParser(kind), range)) {}

bool CuxZRXTiffNode::CanWriteInPlace() {
  // Data that shrinks still fits: a field of 1000 bytes takes 900 bytes and 100 zeros, but not
  // 1001 bytes.
  return !Changes().size_changed || GetSize() <= range_.length;
}

void CuxZRXTiffNode::WriteInPlace(CuxStream_i& target) {
  if (!Changes().size_changed) return CuxZRXHostedNode::WriteInPlace(target);

  SeekTo(target, range_.offset);
  const u64 size = WriteChecked(*this, target);
  // A larger size would make the unsigned difference below wrap to a huge count of zeros.
  Require(size <= range_.length, ParseResultFailed);
  WriteZeros(target, range_.length - size);
}

CuxZRXJpegNode::CuxZRXJpegNode(const Range& range)
    : CuxZRXHostedNode(range, Opened(NewInstance<HostedRoot>(ClassId::JPEGParser), range)) {}

CuxZRXXmpNode::CuxZRXXmpNode(const Range& range) : CuxZRXHostedNode(range, OpenedXmp(range)) {}

Result CuxZRXXmpNode::Serve(const Request& request, const PathStep& step) {
  // Naming the base class bypasses virtual dispatch; otherwise the call would come back to this
  // method and start another trial. The node is a parameter so that the same edit can run on a
  // node other than this one.
  const auto serve = [&](CuxZRXXmpNode& node) {
    return node.CuxZRXHostedNode::Serve(request, step);
  };

  // A removal makes the toolkit write the packet anew, which may then be longer.
  if (!request.IsEdit()) return serve(*this);
  return trial_.Set(
      *this, [this](CuxStream_i& copy) { WriteTo(copy); }, serve);
}

}  // namespace cux::zr3
