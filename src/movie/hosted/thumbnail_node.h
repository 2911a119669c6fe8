#pragma once

#include "movie/hosted/hosted_node.h"

namespace cux::movie {

/// The ZLDA box, whose payload is a JPEG file. A box without a sound one is malformed.
class CuxAtomTHMNode : public HostedNode {
 public:
  /// Some cameras count so many bytes more into the box's size.
  static constexpr i64 kBytesBehindImage = 2;

  CuxAtomTHMNode();

  /// Takes the box to end where its image does, whatever the header says.
  void FitToImage() { header_.size = header_.length + image_length_; }

 protected:
  Result Parse() override;
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomTHMNode>(); }
  Ref<Parser> OpenCopy(ByteView content) override;
  /// By an estimate of the image's new size.
  void CheckSizeLimit(Parser& hosted, CuxPathBlockList_i* path, CuxVariant_i& value) override;

 private:
  struct Image {
    Ref<Parser> parser;
    u32 length;
  };

  /// Opens the image that a box claims to have in `claimed`.
  Image OpenImage(CuxStream_i& stream, Extent claimed);

  u64 image_length_ = 0;
};

}  // namespace cux::movie
