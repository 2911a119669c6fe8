/*
 * Records which bytes of the data the parts of a TIFF structure take and answers what a save may
 * do with them. Push clips each claim to the data and notes the overhang apart, and the queries
 * then sweep over the gathered claims by offset. Ask them only once every claim is made, since a
 * later claim can change each answer, even shortening a stretch that is shielded onward.
 */
#include "tiff/layout/byte_claims.h"

#include <algorithm>

namespace cux::tiff {

std::vector<Extent> Union(std::vector<Extent> extents) {
  std::ranges::sort(extents, {}, &Extent::offset);
  std::vector<Extent> joined;
  for (const Extent& extent : extents) {
    if (!joined.empty() && extent.offset <= joined.back().End()) {
      // The larger end wins, so an extent that lies inside the joined one does not shorten it.
      joined.back().length = std::max(joined.back().End(), extent.End()) - joined.back().offset;
    } else if (extent.length != 0) {
      joined.push_back(extent);
    }
  }
  return joined;
}

void ByteClaims::Shield(Extent extent) { Push(extent, false, true); }

// Goes past Add and so past its modes: the claim stays even inside Replacing.
void ByteClaims::Keep(Extent extent) { Push(extent, false, false); }

void ByteClaims::Push(Extent extent, bool rewritten, bool shields) {
  if (extent.length == 0) return;
  if (extent.End() > data_size_) {
    // A save in place rewrites only parts that were read whole; where bytes are shielded, nothing
    // new may land, a trailer that it appends included.
    if (!KeepsLayout() && !shields) return;
    // With 100 bytes of data, an extent of 30 at 90 leaves 20 at 100 here and a claim of 10 at 90.
    const u64 beyond = std::max(extent.offset, data_size_);
    ahead_.push_back({beyond, extent.End() - beyond});
  }
  if (extent.offset >= data_size_) return;
  extent.length = std::min(extent.length, data_size_ - extent.offset);
  claims_.push_back({extent, rewritten, shields});
}

void ByteClaims::AddPieces(std::span<const u32> offsets, std::span<const u32> sizes,
                           bool rewritten) {
  for (std::size_t i = 0; i < std::min(offsets.size(), sizes.size()); ++i) {
    if (offsets[i] != 0) Add({offsets[i], sizes[i]}, rewritten);
  }
}

// Parts that stay may overlap one another; only an overlap with a rewritten part counts. Shielded
// bytes count as staying here.
bool ByteClaims::Collide() {
  std::ranges::sort(claims_, {}, [](const Claim& claim) { return claim.extent.offset; });
  u64 end = 0;
  u64 rewritten_end = 0;
  for (const Claim& claim : claims_) {
    if (claim.extent.offset < (claim.rewritten ? end : rewritten_end)) return true;
    end = std::max(end, claim.extent.End());
    // No maximum is needed: a rewritten claim that got here starts at or behind every earlier end.
    if (claim.rewritten) rewritten_end = claim.extent.End();
  }
  return false;
}

// Expects the part itself to be claimed already. Its own claim accounts for the length once, so
// for 10 bytes a sum of 15 means that 5 are claimed twice.
bool ByteClaims::AreShared(Extent bytes) const {
  u64 claimed = 0;
  for (const Claim& claim : claims_) {
    if (claim.shields) continue;
    const u64 start = std::max(claim.extent.offset, bytes.offset);
    // The outer maximum makes a claim that lies apart count 0 instead of wrapping below zero.
    claimed += std::max(start, std::min(claim.extent.End(), bytes.End())) - start;
  }
  return claimed > bytes.length;
}

std::vector<Extent> ByteClaims::ShieldedOnward() const {
  std::vector<Extent> shielded;
  for (const u64 offset : onward_) {
    u64 next = data_size_;
    for (const Claim& claim : claims_) {
      // A claim that starts at the offset itself does not end the stretch.
      if (claim.extent.offset > offset) next = std::min(next, claim.extent.offset);
    }
    shielded.push_back({offset, next - offset});
  }
  return shielded;
}

std::vector<Extent> ByteClaims::Reached() const {
  std::vector<Extent> reached = ShieldedOnward();
  reached.reserve(reached.size() + claims_.size());
  for (const Claim& claim : claims_) reached.push_back(claim.extent);
  return reached;
}

u64 ByteClaims::ReachedEnd() const {
  u64 end = 0;
  for (const Claim& claim : claims_) end = std::max(end, claim.extent.End());
  return end;
}

u64 ByteClaims::StayingEnd(u64 below) const {
  u64 end = 0;
  const auto reach = [&](const Extent& extent) {
    // Only the start is held against the limit; the end returned may lie beyond it.
    if (extent.offset < below) end = std::max(end, extent.End());
  };
  for (const Extent& shielded : ShieldedOnward()) reach(shielded);
  for (const Claim& claim : claims_) {
    if (!claim.rewritten) reach(claim.extent);
  }
  return end;
}

std::vector<Extent> ByteClaims::Ahead() const { return Union(ahead_); }

std::vector<Extent> ByteClaims::Released() const {
  // Each rewritten claim less the union of the claims that stay, and of what a value of unknown
  // size may take.
  std::vector<Extent> staying = ShieldedOnward();
  std::vector<Extent> rewritten;
  for (const Claim& claim : claims_) {
    // Shielded bytes are left out of both lists, so they still come out as released; ReleasedRoom
    // cuts them out.
    if (!claim.shields) (claim.rewritten ? rewritten : staying).push_back(claim.extent);
  }
  std::ranges::sort(staying, {}, &Extent::offset);
  std::ranges::sort(rewritten, {}, &Extent::offset);

  std::vector<Extent> released;
  auto stay = staying.begin();
  u64 staying_end = 0;  // Of the claims that start before the present position.
  u64 released_end = 0;
  for (const Extent& part : rewritten) {
    // Rewritten parts may overlap, and starting behind the last one releases no byte twice.
    u64 position = std::max(part.offset, released_end);
    while (position < part.End()) {
      while (stay != staying.end() && stay->offset <= position) {
        staying_end = std::max(staying_end, (stay++)->End());
      }
      if (staying_end > position) {
        position = staying_end;
        continue;
      }
      // Rewritten 100 to 150 around staying 120 to 130 gives 100 to 120, then 130 to 150. Every
      // claim that starts at or before the position is used up by now, so each step moves on.
      const u64 stop = std::min(part.End(), stay != staying.end() ? stay->offset : part.End());
      if (!released.empty() && released.back().End() == position) {
        released.back().length += stop - position;
      } else {
        released.push_back({position, stop - position});
      }
      position = stop;
    }
    released_end = std::max(released_end, part.End());
  }
  return released;
}

std::vector<Extent> ByteClaims::ReleasedRoom() const {
  std::vector<Extent> shielded;
  for (const Claim& claim : claims_) {
    if (claim.shields) shielded.push_back(claim.extent);
  }
  shielded = Union(std::move(shielded));
  std::vector<Extent> room;
  auto shield = shielded.begin();
  for (const Extent& released : Released()) {
    u64 position = released.offset;
    while (shield != shielded.end() && shield->End() <= position) ++shield;
    // A second cursor leaves the first in place, as one shield may reach into several released
    // stretches.
    for (auto in = shield; position < released.End(); ++in) {
      const u64 stop = in != shielded.end() ? std::min(in->offset, released.End()) : released.End();
      if (stop > position) room.push_back({position, stop - position});
      if (in == shielded.end()) break;
      position = std::max(position, in->End());
    }
  }
  return room;
}

}  // namespace cux::tiff
