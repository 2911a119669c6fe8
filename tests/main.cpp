#include <gtest/gtest.h>

#include "cux/exports.h"

namespace {

/// Fails every test that leaves one of the library's objects alive.
class LeakCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    before_ = cux::GetLivingObjectCount();
  }
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    EXPECT_EQ(cux::GetLivingObjectCount(), before_) << "objects were left alive";
  }

  std::uint32_t before_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LeakCheck);
  return RUN_ALL_TESTS();
}
