#pragma once

#include <span>
#include <vector>

#include "paths/changes/placement.h"
#include "tiff/directories/unopened_data.h"

namespace cux::tiff {

/// The bytes that the parts of a TIFF structure take. Some writers let two entries share a value,
/// and a malformed file lets anything overlap; such bytes cannot be rewritten for one part alone.
class ByteClaims {
 public:
  explicit ByteClaims(u64 data_size) : data_size_(data_size), unopened_(data_size) {
    claims_.reserve(kUsualCount);
  }

  /// A part that leaves the data cannot be read, and so has no claim.
  void Add(Extent extent, bool rewritten);
  /// Pieces of image data, as far as both lists go; an offset of 0 stands for none.
  void AddPieces(std::span<const u32> offsets, std::span<const u32> sizes, bool rewritten);
  /// What `record` of a directory in `source` points at but the library does not open, which is
  /// not rewritten.
  void AddUnopened(const TiffSource& source, const IFDEntryRecord& record) {
    unopened_.Claim(source, record, *this);
  }
  /// For parts that may lie anywhere: then nothing can be rewritten in place.
  void ClaimEverything() { Add({0, data_size_}, false); }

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
  UnopenedData unopened_;
};

}  // namespace cux::tiff
