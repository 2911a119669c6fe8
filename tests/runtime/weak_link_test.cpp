#include <gtest/gtest.h>

#include "runtime/object/weak_link.h"
#include "runtime/value/variant.h"
#include "support/client.h"

namespace cux::test {
namespace {

TEST(WeakLink, CopiesReadAsNullOnceTheComponentIsGone) {
  const u32 living = GetLivingObjectCount();
  Ref<CuxVariant> variant = MakeObject<CuxVariant>();
  const Ref<CuxVariant> other = MakeObject<CuxVariant>();
  WeakLink<CuxVariant_i> link;
  link = variant.Get();
  WeakLink<CuxVariant_i> copy = link;
  WeakLink<CuxVariant_i> moved_on = link;
  moved_on = other.Get();
  EXPECT_EQ(copy.Get(), static_cast<CuxVariant_i*>(variant.Get()));

  variant.Reset();
  EXPECT_EQ(GetLivingObjectCount(), living + 1);
  EXPECT_FALSE(link);
  EXPECT_FALSE(copy);
  // A link made from one whose component is gone is gone too, and one linked anew is not.
  WeakLink<CuxVariant_i> late = copy;
  EXPECT_FALSE(late);
  late = other.Get();
  EXPECT_EQ(late.Get(), static_cast<CuxVariant_i*>(other.Get()));
  EXPECT_EQ(moved_on.Get(), static_cast<CuxVariant_i*>(other.Get()));
}

}  // namespace
}  // namespace cux::test
