/*
 * Publishes the outcome of a cast in the memo without a lock.
 */
#include "runtime/object/remembered_cast.h"

namespace cux {

void CastMemo::Remember(const std::type_info& type, std::ptrdiff_t source,
                        std::ptrdiff_t target) noexcept {
  for (std::size_t probe = 0; probe < kProbes; ++probe) {
    Slot& slot = slots_[SlotOf(type, source, probe)];
    // Claims the slot for one writer; relaxed suffices because the release store of `type`
    // publishes the places.
    if (slot.taken.test_and_set(std::memory_order_relaxed)) continue;
    slot.source = source;
    slot.target = target;
    slot.type.store(&type, std::memory_order_release);
    return;
  }
}

}  // namespace cux
