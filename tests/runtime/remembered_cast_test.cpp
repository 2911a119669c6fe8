#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "runtime/object/remembered_cast.h"

namespace cux::test {
namespace {

struct Face {
  virtual ~Face() = default;
};
struct Target {
  virtual ~Target() = default;
};
struct Left : Face {};
struct Right : Face {};
struct LeftTarget : Target {};
struct RightTarget : Target {};

/// Face twice, and the target once.
struct Twice : Left, Right, Target {};
/// Face twice, but one of them reached through a private base, from which no cast succeeds.
struct HalfHidden : Left, private Right, public Target {
  Face* HiddenFace() { return static_cast<Right*>(this); }
};
/// The target twice, so a cast to it is ambiguous.
struct Ambiguous : Face, LeftTarget, RightTarget {};
struct NoTarget : Face {};

/// Many classes, more than the memo has room for.
template <int N>
struct Numbered : Face, Target {
  char padding[N + 1] = {};
};

template <int... N>
std::vector<std::unique_ptr<Face>> MakeNumbered(std::integer_sequence<int, N...> /*numbers*/) {
  std::vector<std::unique_ptr<Face>> objects;
  (objects.push_back(std::make_unique<Numbered<N>>()), ...);
  return objects;
}

TEST(RememberedCast, GivesWhatTheRuntimeCastGivesForEveryClassAndPlace) {
  Twice twice;
  HalfHidden half_hidden;
  Ambiguous ambiguous;
  NoTarget no_target;
  std::vector<Face*> faces = {static_cast<Left*>(&twice),
                              static_cast<Right*>(&twice),
                              static_cast<Left*>(&half_hidden),
                              half_hidden.HiddenFace(),
                              &ambiguous,
                              &no_target,
                              nullptr};
  const std::vector<std::unique_ptr<Face>> numbered =
      MakeNumbered(std::make_integer_sequence<int, 150>());
  for (const auto& object : numbered) faces.push_back(object.get());

  // The first round is cast by the runtime and remembered, the next ones come from the memo.
  for (int round = 0; round < 3; ++round) {
    for (Face* face : faces) EXPECT_EQ(RememberedCast<Target>(face), dynamic_cast<Target*>(face));
  }
  EXPECT_EQ(RememberedCast<Target>(static_cast<Right*>(&twice)), static_cast<Target*>(&twice));
  EXPECT_EQ(RememberedCast<Target>(half_hidden.HiddenFace()), nullptr);
  EXPECT_NE(RememberedCast<Target>(static_cast<Left*>(&half_hidden)), nullptr);
}

}  // namespace
}  // namespace cux::test
