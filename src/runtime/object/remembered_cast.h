#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace cux {

/// What one kind of dynamic_cast gave, by the class of the whole object and the place in it of the
/// pointer that was cast: the two decide the result. The runtime's cast walks the class hierarchy
/// and compares names; a remembered one is an addition. Each slot is written once, and read
/// without a lock.
class CastMemo {
 public:
  /// The target's place of a cast that failed.
  static constexpr std::ptrdiff_t kNoTarget = std::numeric_limits<std::ptrdiff_t>::min();

  /// Where the target lies in a whole object of `type` cast from its byte `source`, or nothing
  /// while that is not known.
  std::optional<std::ptrdiff_t> Find(const std::type_info& type,
                                     std::ptrdiff_t source) const noexcept {
    for (std::size_t probe = 0; probe < kProbes; ++probe) {
      const Slot& slot = slots_[SlotOf(type, source, probe)];
      const std::type_info* const held = slot.type.load(std::memory_order_acquire);
      if (held == nullptr) return std::nullopt;
      if (held == &type && slot.source == source) return slot.target;
    }
    return std::nullopt;
  }

  /// Keeps `target` for the cast, unless its slots are all taken: then the next cast is the
  /// runtime's again.
  void Remember(const std::type_info& type, std::ptrdiff_t source, std::ptrdiff_t target) noexcept;

 private:
  static constexpr std::size_t kSlotCount = 64;
  static constexpr std::size_t kProbes = 8;

  struct Slot {
    /// Set last, once the places are, and never again.
    std::atomic<const std::type_info*> type = nullptr;
    std::atomic_flag taken;
    std::ptrdiff_t source = 0;
    std::ptrdiff_t target = 0;
  };

  static std::size_t SlotOf(const std::type_info& type, std::ptrdiff_t source, std::size_t probe) {
    // Descriptions of classes lie some dozens of bytes apart, so the top bits of a product choose.
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
    constexpr int kSlotBits = std::bit_width(kSlotCount - 1);
    const std::uint64_t key =
        reinterpret_cast<std::uintptr_t>(&type) ^ std::rotl(static_cast<std::uint64_t>(source), 32);
    return (((key * kGolden) >> (64 - kSlotBits)) + probe) % kSlotCount;
  }

  std::array<Slot, kSlotCount> slots_;
};

namespace uxCOMNs {

/// The runtime's cast, kept in `memo`. It stands out of line, so that a cast the memo answers
/// saves no registers for it.
template <class Target, class Source>
[[gnu::noinline]] Target* CastAndRemember(CastMemo& memo, Source* object, char* whole,
                                          std::ptrdiff_t source) {
  Target* const cast = dynamic_cast<Target*>(object);
  memo.Remember(typeid(*object), source,
                cast ? reinterpret_cast<char*>(cast) - whole : CastMemo::kNoTarget);
  return cast;
}

}  // namespace uxCOMNs

/// dynamic_cast<Target*>(object), which the first cast of each class and place decides.
template <class Target, class Source>
Target* RememberedCast(Source* object) {
  static_assert(std::is_polymorphic_v<Source> && !std::is_const_v<Source>);
  static constinit CastMemo memo;
  if (object == nullptr) return nullptr;
  char* const whole = static_cast<char*>(dynamic_cast<void*>(object));
  const std::ptrdiff_t source = reinterpret_cast<char*>(object) - whole;
  const std::optional<std::ptrdiff_t> target = memo.Find(typeid(*object), source);
  if (!target) return uxCOMNs::CastAndRemember<Target>(memo, object, whole, source);
  if (*target == CastMemo::kNoTarget) return nullptr;
  return std::launder(reinterpret_cast<Target*>(whole + *target));
}

}  // namespace cux
