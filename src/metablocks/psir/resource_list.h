#pragma once

#include <vector>

#include "paths/codecs/image_resource.h"

namespace cux::metablocks::psir {

/// The resources of a block in file order, with their names. Those under another program's
/// signature have ids of their own, so they are only carried along.
class ResourceList {
 public:
  /// Zero bytes may follow the last resource; anything else fails with ParseResultBadData.
  static ResourceList Decode(ByteView bytes);

  Bytes Encode() const;
  u64 EncodedSize() const;

  /// The data of the first resource with this id, or null.
  const Bytes* Find(u16 id) const;
  /// Replaces the data of that resource, or appends a resource without a name.
  void Set(u16 id, Bytes data);
  void Delete(u16 id);

 private:
  struct Resource {
    bool Is(u16 id) const { return header.id == id && header.signature == kImageResourceSignature; }

    ImageResourceHeader header;
    Bytes data;
  };

  std::vector<Resource> resources_;
};

}  // namespace cux::metablocks::psir
