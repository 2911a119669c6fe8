#pragma once

#include "movie/tree/node_face.h"

namespace cux::movie {

/// A box whose payload has a parser, chosen by the box's type, to which every path goes on.
class CuxAtomBlockNode : public NodeFace<CuxBaseAtomNodePrivate_i> {
 public:
  BoxParser* ChildParser() override { return parser_.Get(); }

  Result Get(const Address& address, CuxVariant_i& value) override;
  Result Set(const Address& address, CuxVariant_i& value, u64 limit) override;
  Result Erase(const Address& address, u64 limit) override;
  Result List(const Address& address, CuxVariant_i& names) override;
  bool Has(const Address& address) override;
  std::optional<u64> Locate(CuxPathBlockList_i* path) override { return parser_->Locate(path); }
  void Load() override { Check(parser_->LoadAll()); }

  ChangeFlags Flags() override { return parser_->Flags() |= flags_; }
  bool Changed() override { return flags_.Any() || parser_->Changed(); }
  bool Removed() override { return flags_.removed || parser_->Removed(); }

  u64 PayloadSize() override { return parser_->Size(); }
  void Patch(CuxStream_i& stream) override;
  void Forget(Drop how) override;

 protected:
  Result Parse() override;
  void StartEmpty() override;
  void WritePayload(const Sink& sink) override { parser_->Write(sink); }
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomBlockNode>(); }

  /// An unbound parser for the payload.
  virtual Ref<BoxParser> CreateChildParser();

 private:
  /// Only then may the box as a whole be replaced or removed.
  bool IsParentPaddingResizable() const;
  void ReplacePayload(CuxVariant_i& value, u64 limit);

  Ref<BoxParser> parser_;
};

}  // namespace cux::movie
