#include "paths/language/path_cache.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "runtime/object/boundary.h"

namespace cux {
namespace {

constinit std::mutex CacheCreationLock;
constinit std::atomic<ParsedPathCache*> instance = nullptr;

constexpr u64 kFnvOffsetBasis = 0xCBF29CE484222325;
constexpr u64 kFnvPrime = 0x100000001B3;

}  // namespace

u64 ParsedPathCache::HashOf(const Key& key) {
  u64 hash = kFnvOffsetBasis;
  const auto mix = [&hash](u64 value) { hash = (hash ^ value) * kFnvPrime; };
  for (const char16_t unit : key.text) mix(unit);
  mix(key.format_code);
  mix(static_cast<u64>(key.context));
  // A product carries each bit upwards only, so the high half is folded into the low bits that
  // choose the set.
  return hash ^ (hash >> 32);
}

bool ParsedPathCache::Slot::Holds(const Key& key, u64 key_hash) const {
  return path && hash == key_hash && format_code == key.format_code && context == key.context &&
         text == key.text;
}

SharedPath ParsedPathCache::Find(const Key& key) {
  const u64 hash = HashOf(key);
  const std::lock_guard held(lock_);
  for (Slot& slot : SetOf(hash)) {
    if (!slot.Holds(key, hash)) continue;
    slot.used = ++clock_;
    return slot.path;
  }
  return nullptr;
}

void ParsedPathCache::Keep(const Key& key, SharedPath path) noexcept {
  if (key.text.size() > kLongestText) return;
  const u64 hash = HashOf(key);
  Ignore(RuntimeBoundary([&] {
    std::u16string text(key.text);
    // The path that gives way is released once the lock is.
    const std::lock_guard held(lock_);
    Slot& slot = *std::ranges::min_element(SetOf(hash), {}, &Slot::used);
    slot.text.swap(text);
    slot.path.swap(path);
    slot.hash = hash;
    slot.format_code = key.format_code;
    slot.context = key.context;
    slot.used = ++clock_;
  }));
}

void ParsedPathCache::Destroy() noexcept {
  instance.store(nullptr, std::memory_order_release);
  delete this;
}

ParsedPathCache& GetParsedPathCache() {
  if (ParsedPathCache* cache = instance.load(std::memory_order_acquire)) return *cache;
  const std::lock_guard lock(CacheCreationLock);
  if (instance.load(std::memory_order_relaxed) == nullptr) {
    auto cache = std::make_unique<ParsedPathCache>();
    Check(cache->Register());
    instance.store(cache.release(), std::memory_order_release);
  }
  return *instance.load(std::memory_order_relaxed);
}

}  // namespace cux
