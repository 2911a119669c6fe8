#include "paths/language/path_cache.h"

#include <algorithm>

#include "runtime/object/boundary.h"

namespace cux {
namespace {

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
  ManagedGlobal<ParsedPathCache>::Forget();
  delete this;
}

ParsedPathCache& GetParsedPathCache() { return ManagedGlobal<ParsedPathCache>::Get(); }

}  // namespace cux
