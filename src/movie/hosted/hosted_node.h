#pragma once

#include "movie/nodes/leaf_node.h"

namespace cux::movie {

/// A box whose payload belongs to the parser of another format, to which paths below the box go.
/// A payload that this parser refuses is served as bytes.
///
/// An edit is made on a copy, whose bytes become the payload once they are known to fit and to open
/// again. So the hosted parser itself never changes and takes no part in a save.
class HostedNode : public CuxAtomNode {
 public:
  Result Get(const Address& address, CuxVariant_i& value) override;
  Result Set(const Address& address, CuxVariant_i& value, u64 limit) override;
  Result Erase(const Address& address, u64 limit) override;
  Result List(const Address& address, CuxVariant_i& names) override;
  bool Has(const Address& address) override;
  std::optional<u64> Locate(CuxPathBlockList_i* path) override;
  void Load() override;
  ChangeFlags Flags() override;

 protected:
  using Parser = CuxBaseBlockParse_i;

  /// No set may leave more than `max_size` bytes.
  explicit HostedNode(u64 max_size) : max_size_(max_size) {}

  Result Parse() override;

  /// A parser on a copy of `content`; fails when the content is malformed.
  virtual Ref<Parser> OpenCopy(ByteView content) = 0;
  /// The payload for a client's bytes that replace the content as a whole.
  virtual Bytes PayloadFor(Bytes content) { return content; }
  /// Refuses a set below the box before it is tried.
  virtual void CheckSizeLimit(Parser& /*hosted*/, CuxPathBlockList_i* /*path*/,
                              CuxVariant_i& /*value*/) {}

  void RequireWithinMaximum(u64 size) const { Require(size <= max_size_, ParseResultTooLarge); }
  /// Takes a parser that reads the stored box where it lies.
  void HostInPlace(Ref<Parser> parser);

  static Bytes WrittenBytesOf(Parser& parser);

 private:
  /// Opened on first need; null when the payload is malformed.
  Parser* Hosted();
  void Replace(CuxVariant_i& value, u64 limit);
  void Commit(Bytes payload, u64 limit);

  u64 max_size_;
  Ref<Parser> hosted_;
  bool hosted_in_place_ = false;
  bool malformed_ = false;
  bool removed_inside_ = false;
};

}  // namespace cux::movie
