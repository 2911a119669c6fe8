#pragma once

#include "paths/interfaces/parser_interfaces.h"
#include "support/client.h"

namespace cux::test {

/// A block parser on its own, driven as its host would. The block lies between other bytes, at an
/// offset from a base that is not 0.
class HostedBlock : public Tree {
 public:
  static constexpr std::string_view kBefore = "base|before";
  static constexpr std::string_view kAfter = "after";
  static constexpr u64 kBase = 5;

  /// A block that was never read.
  explicit HostedBlock(const GUID& class_id) : HostedBlock(New<Block>(class_id)) {}
  HostedBlock(const GUID& class_id, std::string_view bytes) : HostedBlock(class_id) {
    Must(Init(bytes));
  }

  Result Init(std::string_view bytes) {
    stream_ = MemoryStream(Framed(bytes));
    Must(stream_->SetPosition(kBefore.size()));
    return block_->Init(stream_.Get(), kLittleEndian, kBase, static_cast<u32>(bytes.size()));
  }

  static Blob Framed(std::string_view bytes) { return Blob(kBefore) + Blob(bytes) + Blob(kAfter); }

  Block* operator->() const { return block_.Get(); }
  /// The block with the bytes around it.
  Blob Content() const { return ContentOf(*stream_); }

  Result SaveInPlace() const {
    const Result result = block_->WriteInPlace(stream_.Get());
    return Failed(result) ? result : block_->Rebase(stream_.Get(), kBase);
  }

  /// Moves the block into a new stream.
  void Rebuild() {
    stream_ = MemoryStream(kBefore);
    Must(stream_->SetPosition(kBefore.size()));
    Must(block_->WriteAt(stream_.Get(), kBase, nullptr));
    Must(stream_->Write(kAfter.data(), kAfter.size(), nullptr));
    Must(block_->Rebase(stream_.Get(), kBase));
  }

 private:
  explicit HostedBlock(const Ref<Block>& block) : Tree(block), block_(block) {}

  Ref<Block> block_;
  Ref<CuxStream_i> stream_;
};

}  // namespace cux::test
