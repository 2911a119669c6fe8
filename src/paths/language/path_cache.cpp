#include "paths/language/path_cache.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/object/boundary.h"

namespace cux {
namespace {

constexpr u64 kFnvOffsetBasis = 0xCBF29CE484222325;
constexpr u64 kFnvPrime = 0x100000001B3;
constexpr u64 kFoldMultiplier = 0xFF51AFD7ED558CCD;

/// A reference to what `path` points to, with a count of its own: the count of `path`, which all
/// threads may share, is touched once here and once when the new count runs out.
SharedPath OwnReference(SharedPath path) {
  const auto held = std::make_shared<const SharedPath>(std::move(path));
  return {held, held->get()};
}

}  // namespace

u64 ParsedPathCache::HashOf(const Key& key) {
  u64 hash = kFnvOffsetBasis;
  const auto mix = [&hash](u64 value) { hash = (hash ^ value) * kFnvPrime; };
  // Four units at a time, since every request hashes its text.
  const std::span<const std::byte> bytes = std::as_bytes(std::span(key.text));
  std::size_t at = 0;
  for (; at + sizeof(u64) <= bytes.size(); at += sizeof(u64)) {
    u64 word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof(word));
    mix(word);
  }
  u64 rest = 0;
  if (at < bytes.size()) std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
  mix(rest);
  mix(key.text.size());
  mix(key.format_code);
  mix(static_cast<u64>(key.context));
  // A product carries each bit upwards only, so the high bits are folded into the low bits that
  // choose the set.
  hash = (hash ^ (hash >> 33)) * kFoldMultiplier;
  return hash ^ (hash >> 33);
}

template <std::size_t kSetCount>
bool ParsedPathCache::Table<kSetCount>::Slot::Holds(const Key& key, u64 key_hash) const {
  return path && hash == key_hash && format_code == key.format_code && context == key.context &&
         text.size() == key.text.size() &&
         std::memcmp(text.data(), key.text.data(), text.size() * sizeof(char16_t)) == 0;
}

template <std::size_t kSetCount>
SharedPath ParsedPathCache::Table<kSetCount>::Find(const Key& key, u64 hash) {
  for (Slot& slot : SetOf(hash)) {
    if (!slot.Holds(key, hash)) continue;
    slot.used = ++clock_;
    return slot.path;
  }
  return nullptr;
}

template <std::size_t kSetCount>
void ParsedPathCache::Table<kSetCount>::Keep(const Key& key, u64 hash, std::u16string& text,
                                             SharedPath& path) {
  Slot& slot = *std::ranges::min_element(SetOf(hash), {}, &Slot::used);
  slot.text.swap(text);
  slot.path.swap(path);
  slot.hash = hash;
  slot.format_code = key.format_code;
  slot.context = key.context;
  slot.used = ++clock_;
}

SharedPath ParsedPathCache::Find(const Key& key) {
  if (key.text.size() > kLongestText) return nullptr;
  const u64 hash = HashOf(key);
  OwnPaths* own = own_.Get();
  if (own) {
    if (SharedPath path = own->table.Find(key, hash)) return path;
  }
  SharedPath path;
  {
    const std::lock_guard held(lock_);
    path = shared_.Find(key, hash);
  }
  if (path && own) KeepOwn(*own, key, hash, path);
  return path;
}

void ParsedPathCache::Keep(const Key& key, SharedPath path) noexcept {
  if (key.text.size() > kLongestText) return;
  const u64 hash = HashOf(key);
  Ignore(RuntimeBoundary([&] {
    std::u16string text(key.text);
    SharedPath kept = path;
    // The path that gives way is released once the lock is.
    const std::lock_guard held(lock_);
    shared_.Keep(key, hash, text, kept);
  }));
  if (OwnPaths* own = own_.Get()) KeepOwn(*own, key, hash, path);
}

void ParsedPathCache::KeepOwn(OwnPaths& own, const Key& key, u64 hash, SharedPath& path) noexcept {
  Ignore(RuntimeBoundary([&] {
    std::u16string text(key.text);
    SharedPath kept = OwnReference(path);
    path = kept;
    own.table.Keep(key, hash, text, kept);
  }));
}

void ParsedPathCache::Destroy() noexcept {
  ManagedGlobal<ParsedPathCache>::Forget();
  delete this;
}

ParsedPathCache& GetParsedPathCache() { return ManagedGlobal<ParsedPathCache>::Get(); }

}  // namespace cux
