#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/object/per_thread.h"

namespace cux::test {
namespace {

std::atomic<int> Living = 0;

struct Counted final : ThreadObject {
  Counted() { ++Living; }
  ~Counted() override { --Living; }
};

TEST(PerThread, EachThreadHasItsOwnUntilItExits) {
  std::optional<PerThread<Counted>> objects(std::in_place);
  Counted* const mine = objects->Get();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(objects->Get(), mine);

  // Threads that start and exit while others still run each leave nothing behind.
  std::vector<std::thread> threads;
  std::atomic<int> others_own = 0;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      Counted* const own = objects->Get();
      others_own += own != nullptr && own != mine && objects->Get() == own;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(others_own, 8);
  EXPECT_EQ(Living, 1);

  // Going with its owner, the object of a thread that still runs is deleted too, and the thread
  // does not release it again when it exits.
  std::atomic<bool> made = false;
  std::atomic<bool> owner_gone = false;
  std::thread lasting([&] {
    made = objects->Get() != nullptr;
    made.notify_one();
    owner_gone.wait(false);
  });
  made.wait(false);
  EXPECT_EQ(Living, 2);
  objects.reset();
  EXPECT_EQ(Living, 0);
  owner_gone = true;
  owner_gone.notify_one();
  lasting.join();
  EXPECT_EQ(Living, 0);
}

}  // namespace
}  // namespace cux::test
