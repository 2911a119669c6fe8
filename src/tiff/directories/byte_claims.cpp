#include "tiff/directories/byte_claims.h"

#include <algorithm>

namespace cux {

void ByteClaims::Add(Extent extent, bool rewritten) {
  if (extent.length != 0) claims_.push_back({extent, rewritten});
}

bool ByteClaims::Collide() {
  std::ranges::sort(claims_, {}, [](const Claim& claim) { return claim.extent.offset; });
  u64 end = 0;
  u64 rewritten_end = 0;
  for (const Claim& claim : claims_) {
    if (claim.extent.offset < (claim.rewritten ? end : rewritten_end)) return true;
    end = std::max(end, claim.extent.End());
    if (claim.rewritten) rewritten_end = claim.extent.End();
  }
  return false;
}

}  // namespace cux
