#pragma once

#include "movie/tree/node_face.h"

namespace cux::movie {

/// A box whose payload is bytes, read on first need. Indexes pick single bytes; only a read takes
/// [*] for the whole.
class CuxAtomNode : public NodeFace<CuxBaseAtomNodePrivate_i> {
 public:
  Result Get(const Address& address, CuxVariant_i& value) override;
  Result Set(const Address& address, CuxVariant_i& value, u64 limit) override;
  Result Erase(const Address& address, u64 limit) override;
  Result List(const Address& address, CuxVariant_i& names) override;
  bool Has(const Address& address) override;
  void Load() override { LoadPayload(); }
  u64 PayloadSize() override { return payload_ ? payload_->size() : header_.PayloadSize(); }

  void SetPayload(Bytes payload, u64 limit);
  /// No stored byte behind the position `end` is read or copied: a payload that reaches there
  /// fails with ParseResultBadData.
  void BoundBy(u64 end) { end_ = end; }

 protected:
  Result Parse() override;
  void StartEmpty() override { payload_.emplace(); }
  void WritePayload(const Sink& sink) override;
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomNode>(); }

  const Bytes& LoadPayload();

 private:
  /// Fails as LoadPayload would for a box that the stream cuts short, but reads nothing.
  void RequirePayload();
  Bytes WithBytesSet(std::span<const u32> indexes, CuxVariant_i& value);

  std::optional<Bytes> payload_;
  u64 end_ = kNoLimit;
};

/// A leaf whose payload is one value, which has neither parts nor indexes.
class ValueNode : public CuxAtomNode {
 public:
  Result Get(const Address& address, CuxVariant_i& value) override;
  Result Set(const Address& address, CuxVariant_i& value, u64 limit) override;
  Result Erase(const Address& address, u64 limit) override;

  /// The payload that holds `value` in the place of the present one.
  virtual Bytes Encode(CuxVariant_i& value) = 0;

 protected:
  virtual Result Decode(CuxVariant_i& value) = 0;
};

}  // namespace cux::movie
