#pragma once

#include <array>
#include <mutex>
#include <string>

#include "paths/language/query_parser.h"
#include "paths/model/path_block_list.h"
#include "runtime/object/managed_global.h"

namespace cux {

/// The paths that requests named last, parsed. A program asks for the same few paths of one file
/// after another, and a parsed path is only ever read, so all threads share them.
class ParsedPathCache final : public ManagedGlobalObject {
 public:
  struct Key {
    std::u16string_view text;
    u32 format_code;
    PathContext context;
  };

  /// Null when the path is not held.
  SharedPath Find(const Key& key);
  /// Holds `path` for `key` in the place of another, unless the text is too long or memory runs
  /// out; neither fails the request.
  void Keep(const Key& key, SharedPath path) noexcept;

  void Destroy() noexcept override;

 private:
  /// What is held stays small, however long the paths that a program makes up. A path may take
  /// any slot of its set, so that two paths that a program uses in turn seldom push each other out.
  static constexpr std::size_t kSetCount = 16;
  static constexpr std::size_t kSlotsPerSet = 4;
  static constexpr std::size_t kLongestText = 256;

  struct Slot {
    u64 hash = 0;
    u32 format_code = 0;
    PathContext context = PathContext::File;
    std::u16string text;
    SharedPath path;
    /// When the slot was last used; the least recent gives way.
    u64 used = 0;

    bool Holds(const Key& key, u64 key_hash) const;
  };
  using Set = std::array<Slot, kSlotsPerSet>;

  static u64 HashOf(const Key& key);
  Set& SetOf(u64 hash) { return sets_[hash % kSetCount]; }

  std::mutex lock_;
  std::array<Set, kSetCount> sets_;
  u64 clock_ = 0;
};

ParsedPathCache& GetParsedPathCache();

}  // namespace cux
