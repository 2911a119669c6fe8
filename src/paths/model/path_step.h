#pragma once

#include <vector>

#include "cux/path.h"
#include "cux/ref.h"
#include "paths/vocabulary/keys.h"
#include "runtime/types.h"

namespace cux {

/// Puts the cursor of a path, which may be null, back when the scope ends. It borrows the path.
class [[nodiscard]] PathCursorGuard {
 public:
  explicit PathCursorGuard(CuxPathBlockList_i* path)
      : path_(path), index_(path ? path->GetCurrentIndex() : 0) {}
  PathCursorGuard(const PathCursorGuard&) = delete;
  PathCursorGuard& operator=(const PathCursorGuard&) = delete;
  ~PathCursorGuard() {
    if (path_) path_->MoveTo(index_);
  }

  CuxPathBlockList_i* Path() const { return path_; }

 private:
  CuxPathBlockList_i* path_;
  u64 index_;
};

/// The indexes written behind an element.
std::vector<u32> IndexesOf(BlockInfo_i& element);

/// Whether an element's indexes suit a leaf: none, [0] or [*].
bool HasLeafIndex(BlockInfo_i& element);

Result GetBlockOccurrenceAndIndexes(BlockInfo_i* block, u32* occurrence, std::vector<u32>* indexes);

/// A parser's own element of a path. It takes the element at the cursor, passing over the file
/// root, so that the path then stands at what belongs to the child; when the scope ends the cursor
/// goes back. The step is false when the path, which may be null, ends at the parser itself.
class [[nodiscard]] PathStep {
 public:
  explicit PathStep(CuxPathBlockList_i* path);

  explicit operator bool() const { return element_ != nullptr; }
  BlockInfo_i& Element() const { return *element_; }
  /// What a child is given.
  CuxPathBlockList_i* Path() const { return cursor_.Path(); }

  u32 KeyValue() const { return element_->GetKeyValue(); }
  bool Is(u32 key) const { return element_ && KeyValue() == key; }

  bool HasOccurrence() const { return element_->GetOccurrence() != kNoOccurrence; }
  /// The n of [n]name; 0 without one.
  u32 Occurrence() const { return HasOccurrence() ? element_->GetOccurrence() : 0; }

  bool HasIndexes() const { return element_->GetIndexCount() != 0; }
  std::vector<u32> Indexes() const { return IndexesOf(*element_); }

  /// The element behind this one, or null; the cursor stays.
  BlockInfo_i* Following() const { return cursor_.Path() ? cursor_.Path()->Current() : nullptr; }
  bool IsLast() const { return Following() == nullptr; }

  /// Takes the following element as well. Returns whether there was one.
  bool Advance();

  /// Leaves this element to the child: the cursor steps back onto it.
  void Unread() const;

 private:
  PathCursorGuard cursor_;
  BlockInfo_i* element_ = nullptr;
};

}  // namespace cux
