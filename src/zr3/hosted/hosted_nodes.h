#pragma once

#include "paths/changes/change_flags.h"
#include "zr3/hosted/tiff_kind.h"
#include "zr3/tree/node.h"
#include "zr3/tree/trial.h"

// Fields that hold data of another format, and hand the rest of a path to its parser.

namespace cux::zr3 {

/// A field with a parser of the interface `Parser` opened on it. Until it is edited it is written
/// as it is stored, whatever the parser would make of it.
template <class Parser>
class CuxZRXHostedNode : public Node {
 public:
  Result Serve(const Request& request, const PathStep& step) override;
  void LoadAll() override { Check(parser_->LoadAll()); }
  bool CanWriteInPlace() override { return !Changes().size_changed; }
  void WriteInPlace(CuxStream_i& target) override;
  u64 GetSize() override;
  void WriteTo(CuxStream_i& target) override;

 protected:
  CuxZRXHostedNode(const Range& range, Ref<Parser> parser)
      : Node(range), parser_(std::move(parser)) {}

  ChangeFlags Changes();

 private:
  Ref<Parser> parser_;
  bool edited_ = false;
};

extern template class CuxZRXHostedNode<HostedRoot>;
extern template class CuxZRXHostedNode<Block>;

/// TIFF data. It may change its size within its field, whose rest is then zeros.
class CuxZRXTiffNode : public CuxZRXHostedNode<HostedRoot> {
 public:
  CuxZRXTiffNode(const Range& range, ZRXTiffKind kind);

  bool CanWriteInPlace() override;
  void WriteInPlace(CuxStream_i& target) override;
};

/// A thumbnail or a preview.
class CuxZRXJpegNode : public CuxZRXHostedNode<HostedRoot> {
 public:
  explicit CuxZRXJpegNode(const Range& range);
};

/// An XMP packet, which never grows: a set or a removal that its padding cannot take is refused.
class CuxZRXXmpNode : public CuxZRXHostedNode<Block> {
 public:
  explicit CuxZRXXmpNode(const Range& range);

  Result Serve(const Request& request, const PathStep& step) override;

 private:
  Trial<CuxZRXXmpNode> trial_;
};

}  // namespace cux::zr3
