/*
 * Gathers the byte ranges that parts of a TIFF structure take and tells whether they overlap in a
 * way that hinders rewriting.
 */
#include "tiff/directories/byte_claims.h"

#include <algorithm>

namespace cux::tiff {

void ByteClaims::Add(Extent extent, bool rewritten) {
  if (extent.length == 0 || extent.End() > data_size_) return;
  Claim* last = claims_.empty() ? nullptr : &claims_.back();
  // Adjacent claims of one kind merge: {100, 50} and then {150, 20} become {100, 70}.
  if (last && last->extent.End() == extent.offset && last->rewritten == rewritten) {
    last->extent.length += extent.length;
  } else {
    claims_.push_back({extent, rewritten});
  }
}

void ByteClaims::AddPieces(std::span<const u32> offsets, std::span<const u32> sizes,
                           bool rewritten) {
  for (std::size_t i = 0; i < std::min(offsets.size(), sizes.size()); ++i) {
    if (offsets[i] != 0) Add({offsets[i], sizes[i]}, rewritten);
  }
}

bool ByteClaims::Collide() {
  std::ranges::sort(claims_, {}, [](const Claim& claim) { return claim.extent.offset; });
  u64 end = 0;
  u64 rewritten_end = 0;
  for (const Claim& claim : claims_) {
    // A rewritten part may overlap nothing before it, any other part only no rewritten one. This
    // relies on the sort by offset.
    if (claim.extent.offset < (claim.rewritten ? end : rewritten_end)) return true;
    end = std::max(end, claim.extent.End());
    if (claim.rewritten) rewritten_end = claim.extent.End();
  }
  return false;
}

bool ByteClaims::AreShared(Extent bytes) const {
  u64 claimed = 0;
  for (const Claim& claim : claims_) {
    const u64 start = std::max(claim.extent.offset, bytes.offset);
    // The outer max makes a claim outside `bytes` add 0 instead of wrapping around.
    claimed += std::max(start, std::min(claim.extent.End(), bytes.End())) - start;
  }
  // Assumes the part itself was added: for {100, 10}, its own claim and one of {105, 10} sum to
  // 15, more than 10.
  return claimed > bytes.length;
}

}  // namespace cux::tiff
