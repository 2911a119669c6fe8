#pragma once

#include <array>
#include <mutex>
#include <string>

#include "paths/language/query_parser.h"
#include "paths/model/path_block_list.h"
#include "runtime/object/managed_global.h"
#include "runtime/object/per_thread.h"

namespace cux {

/// The paths that requests named last, parsed. A program asks for the same few paths of one file
/// after another, and a parsed path is only ever read, so all threads share them.
///
/// Each thread looks first in a few slots of its own, which take no lock and hold references
/// whose count no other thread touches; only what those miss goes to the table of all threads.
/// What is held stays small, however long the paths that a program makes up and however many
/// threads it runs: the table's slots, and each thread's few.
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
  static constexpr std::size_t kLongestText = 256;
  static constexpr std::size_t kSharedSetCount = 16;
  static constexpr std::size_t kOwnSetCount = 4;

  /// Paths in sets of a few slots. A path may take any slot of its set, so that two paths that a
  /// program uses in turn seldom push each other out.
  template <std::size_t kSetCount>
  class Table {
   public:
    SharedPath Find(const Key& key, u64 hash);
    /// Takes `text` and `path` into the least recently used slot of the set, and leaves in them
    /// what gave way, to be released by the caller.
    void Keep(const Key& key, u64 hash, std::u16string& text, SharedPath& path);

   private:
    static constexpr std::size_t kSlotsPerSet = 4;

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

    Set& SetOf(u64 hash) { return sets_[hash % kSetCount]; }

    std::array<Set, kSetCount> sets_;
    u64 clock_ = 0;
  };

  struct OwnPaths final : ThreadObject {
    Table<kOwnSetCount> table;
  };

  static u64 HashOf(const Key& key);
  /// Holds `path` in the thread's own slots and turns it into the reference held there.
  static void KeepOwn(OwnPaths& own, const Key& key, u64 hash, SharedPath& path) noexcept;

  std::mutex lock_;
  Table<kSharedSetCount> shared_;
  PerThread<OwnPaths> own_;
};

ParsedPathCache& GetParsedPathCache();

}  // namespace cux
