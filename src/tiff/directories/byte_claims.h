#pragma once

#include <vector>

#include "paths/changes/placement.h"

namespace cux::tiff {

/// The bytes that the parts of a TIFF structure take. Some writers let two entries share a value,
/// and a malformed file lets anything overlap; such bytes cannot be rewritten for one part alone.
class ByteClaims {
 public:
  explicit ByteClaims(u64 data_size) : data_size_(data_size) { claims_.reserve(kUsualCount); }

  /// A part that leaves the data cannot be read, and so has no claim.
  void Add(Extent extent, bool rewritten);

  /// Whether a part that is to be rewritten overlaps another.
  bool Collide();
  /// Whether some of these bytes of one part belong to another as well.
  bool AreShared(Extent bytes) const;

 private:
  static constexpr std::size_t kUsualCount = 32;

  struct Claim {
    Extent extent;
    bool rewritten;
  };

  u64 data_size_;
  std::vector<Claim> claims_;
};

}  // namespace cux::tiff
