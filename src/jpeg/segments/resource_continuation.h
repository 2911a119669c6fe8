#pragma once

#include <optional>

#include "paths/changes/placement.h"

namespace cux::jpeg {

/// Editors cut a long run of image resources into APP13 segments at any byte. A segment that starts
/// in the middle of a resource cannot be read as records and must stay opaque.
class ResourceContinuation {
 public:
  /// Takes each segment with the image-resource signature, in file order, by the stream position
  /// and length of its payload. Nothing is read until there is a second one. Keeps the position.
  bool ContinuesCutResource(CuxStream_i& stream, Extent payload);

  /// The same in two steps, for the records of payloads that are at hand.
  void Follow(ByteView records);
  bool IsCut() const { return missing_data_ != 0 || !cut_header_.empty(); }

 private:
  std::optional<Extent> previous_;
  Bytes cut_header_;
  u64 missing_data_ = 0;
};

}  // namespace cux::jpeg
