#include <gmock/gmock.h>

#include "support/client.h"
#include "tiff/layout/free_room.h"

// The claims of a save and the room they leave, by themselves: extents in, extents out.

namespace cux::tiff {
namespace {

using ::testing::ElementsAre;

constexpr u64 kDataSize = 1000;
constexpr bool kRewritten = true;
constexpr bool kStays = false;

::testing::Matcher<Extent> IsExtent(u64 offset, u64 length) {
  return AllOf(::testing::Field(&Extent::offset, offset),
               ::testing::Field(&Extent::length, length));
}

ByteClaims Claims(ByteClaims::Save save = ByteClaims::Save::InPlace) {
  return ByteClaims(nullptr, kDataSize, save);
}

TEST(ByteClaims, ReleaseWhatOnlyRewrittenPartsTake) {
  ByteClaims claims = Claims();
  claims.Add({100, 50}, kRewritten);
  claims.Add({120, 10}, kStays);  // Shares bytes with the part above, which keeps them.
  claims.Add({150, 10}, kRewritten);
  claims.Add({300, 20}, kRewritten);
  claims.Shield({305, 5});  // Only shielded: released all the same.
  EXPECT_THAT(claims.Released(),
              ElementsAre(IsExtent(100, 20), IsExtent(130, 30), IsExtent(300, 20)));
}

TEST(ByteClaims, ModesOverrideWhatAPartTellsForTheirCallAlone) {
  ByteClaims claims = Claims(ByteClaims::Save::KeepingLayout);
  claims.Replacing([&] {
    claims.Add({10, 10}, kStays);
    // What is replaced goes, even a part of it that would stay on its own.
    claims.Keeping([&] { claims.Add({40, 10}, kRewritten); });
  });
  claims.Add({60, 10}, kStays);
  claims.Keeping([&] { claims.Add({80, 10}, kRewritten); });
  claims.Add({100, 10}, kRewritten);
  EXPECT_THAT(claims.Released(),
              ElementsAre(IsExtent(10, 10), IsExtent(40, 10), IsExtent(100, 10)));
}

TEST(ByteClaims, WhatAValueOfUnknownSizeMayTakeStays) {
  ByteClaims claims = Claims(ByteClaims::Save::KeepingLayout);
  claims.ShieldOnward(200);
  claims.Add({190, 20}, kRewritten);  // Runs into where the value may lie.
  claims.Add({300, 10}, kRewritten);  // The next part, where that stretch ends.
  claims.ShieldOnward(4);             // No value lies in the header.
  EXPECT_THAT(claims.Released(), ElementsAre(IsExtent(190, 10), IsExtent(300, 10)));
  EXPECT_THAT(claims.Reached(), ::testing::UnorderedElementsAre(
                                    IsExtent(200, 100), IsExtent(190, 20), IsExtent(300, 10)));
}

TEST(ByteClaims, OnlyRewrittenBytesThatAnotherPartTakesCollide) {
  ByteClaims apart = Claims();
  apart.Add({10, 10}, kRewritten);
  apart.Add({20, 10}, kStays);
  apart.Add({25, 10}, kStays);
  EXPECT_FALSE(apart.Collide());
  EXPECT_FALSE(apart.AreShared({10, 10}));
  EXPECT_TRUE(apart.AreShared({25, 5}));

  ByteClaims shared = Claims();
  shared.Add({20, 10}, kStays);
  shared.Add({25, 10}, kRewritten);
  EXPECT_TRUE(shared.Collide());
}

TEST(ByteClaims, WhatLiesBeyondTheDataIsAheadOfASaveThatAppends) {
  ByteClaims kept = Claims(ByteClaims::Save::KeepingLayout);
  kept.Add({990, 20}, kStays);
  kept.Add({1100, 4}, kStays);
  kept.Add({1102, 8}, kStays);
  EXPECT_THAT(kept.Reached(), ElementsAre(IsExtent(990, 10)));
  EXPECT_THAT(kept.Ahead(), ElementsAre(IsExtent(1000, 10), IsExtent(1100, 10)));
  EXPECT_EQ(kept.ReachedEnd(), 1000U);
}

TEST(ByteClaims, NothingNewGoesWhereReleasedBytesAreShielded) {
  ByteClaims claims = Claims(ByteClaims::Save::KeepingLayout);
  claims.Add({100, 50}, kRewritten);
  claims.Shield({110, 10});
  claims.Shield({140, 20});
  claims.Add({200, 10}, kRewritten);
  EXPECT_THAT(claims.Released(), ElementsAre(IsExtent(100, 50), IsExtent(200, 10)));
  EXPECT_THAT(claims.ReleasedRoom(),
              ElementsAre(IsExtent(100, 10), IsExtent(120, 20), IsExtent(200, 10)));
}

TEST(ByteClaims, WhatASaveRewritesDoesNotStay) {
  ByteClaims claims = Claims(ByteClaims::Save::KeepingLayout);
  claims.Add({100, 20}, kStays);
  claims.Add({300, 40}, kRewritten);
  claims.Shield({200, 10});
  claims.Add({900, 500}, kStays);
  EXPECT_EQ(claims.StayingEnd(900), 210U);
  EXPECT_EQ(claims.StayingEnd(1000), 1000U);
  EXPECT_EQ(claims.ReachedEnd(), 1000U);
}

/// 64 bytes of TIFF data: a header, parts that hold data, and zeros between them.
class Room : public ::testing::Test {
 protected:
  Room() {
    bytes_.replace(0, 8, "II*\0\x08\0\0\0", 8);
    for (const Extent part : {Extent{8, 8}, Extent{16, 16}, Extent{32, 8}, Extent{48, 8}}) {
      bytes_.replace(part.offset, part.length, part.length, 'x');
    }
    stream_ = test::MemoryStream(bytes_);
    claims_.Add({8, 8}, kStays);
    claims_.Add({16, 16}, kRewritten);
    claims_.Add({32, 8}, kStays);
    claims_.Add({48, 8}, kStays);
  }

  FreeRoom Find(std::span<const Extent> released) {
    return FreeRoom({stream_.Get(), 0, bytes_.size(), kLittleEndian}, claims_, released,
                    bytes_.size());
  }

  std::string bytes_ = std::string(64, '\0');
  Ref<CuxMemoryStream_i> stream_;
  ByteClaims claims_ = ByteClaims(nullptr, 64, ByteClaims::Save::KeepingLayout);
};

TEST_F(Room, IsWhatASaveReleasedAndZerosBehindTheLastClaim) {
  // The zeros at 40 are room only once a save of ours has released them, and what this save
  // rewrites is no room for it.
  EXPECT_EQ(Find({}).Take(8), 56U);
  const std::vector<Extent> released = {{40, 8}};
  FreeRoom room = Find(released);
  EXPECT_EQ(room.TailRoom(), 8U);
  EXPECT_FALSE(room.HasUnreachedData());
  // The smallest gap that fits, then the tail, then the end at an even offset.
  EXPECT_EQ(room.Take(5), 40U);
  EXPECT_EQ(room.Take(8), 56U);
  EXPECT_EQ(room.TailRoom(), 0U);
  EXPECT_EQ(room.Take(2), 46U);
  EXPECT_EQ(room.Take(3), 64U);
  EXPECT_EQ(room.Take(2), 68U);
  EXPECT_EQ(room.End(), 70U);
}

TEST_F(Room, GoesToTheSmallestGapThatFits) {
  claims_.Add({56, 4}, kStays);  // Zeros that a part holds.
  const std::vector<Extent> released = {{40, 8}};
  FreeRoom room = Find(released);
  EXPECT_EQ(room.Take(4), 60U);
  EXPECT_EQ(room.Take(4), 40U);
}

TEST_F(Room, NeverTakesBytesThatAreNotZeros) {
  stream_ = test::MemoryStream(bytes_.replace(57, 1, "y"));
  FreeRoom room = Find({});
  EXPECT_TRUE(room.HasUnreachedData());
  EXPECT_EQ(room.Take(4), 58U);  // Behind the byte, at an even offset.
  // What that leaves at the end is where growth begins.
  EXPECT_EQ(room.Take(4), 62U);
  EXPECT_EQ(room.End(), 66U);
}

TEST_F(Room, LeavesWhereOldPartsLeadBeyondTheDataAlone) {
  claims_.Add({66, 4}, kStays);
  FreeRoom room = Find({});
  EXPECT_EQ(room.Take(8), 56U);
  EXPECT_EQ(room.Take(4), 70U);
  // What it stepped over stays unused.
  EXPECT_EQ(room.Take(1), 74U);
}

}  // namespace
}  // namespace cux::tiff
