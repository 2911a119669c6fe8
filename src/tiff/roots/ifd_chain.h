#pragma once

#include <optional>
#include <vector>

#include "tiff/directories/ifd_block_parser.h"

namespace cux::tiff {

/// The image directories of a TIFF structure. Each holds the next, and a removed one stays among
/// them until the next save; an index counts only those that are not removed.
class IfdChain {
 public:
  using Ifd = CuxIFDBlockParser;

  IfdChain() = default;
  explicit IfdChain(Ref<Ifd> head) : head_(std::move(head)) {}

  /// The first directory, removed or not, whose operations reach the whole chain; or null.
  Ifd* Head() const { return head_.Get(); }
  /// Null beyond the end. The walk goes on from the directory last found, so that visiting all in
  /// turn is not quadratic.
  Ifd* GetIfd(u32 index) const;
  std::vector<Ifd*> Live() const;

  /// Puts `ifd` in the place of the directory at `index`, in the chain and in the file, or behind
  /// the last one when there is none such.
  void InsertIfd(u32 index, Ref<Ifd> ifd);

  /// Whether a directory was inserted since the last save.
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  /// Must follow whatever may have removed a directory.
  void NoteEdit() noexcept { last_found_ = {}; }
  ChangeFlags Flags() const;

  /// Where Write ends when it starts at `position`.
  u64 EndOfWrite(u64 position) const;
  /// Writes the directories with their values and image data, in the order in which the source
  /// holds them, into a store whose position `base` is the header's. Returns the offset of IFD0.
  u32 Write(CuxStream_i& store, u64 base) const;

  /// After a save: the chain lies in the `data` bytes of `stream`.
  void Rebase(CuxStream_i& stream, Extent data);

  /// What a save that keeps the layout does to the chain. Of the pointers that lie in the file, it
  /// changes one: the header's, or the link of the last directory before the first that moves.
  struct Kept {
    u32 ifd0_offset = 0;
    /// The directory whose link, where it lies, is to point at `relinked_to`; or null.
    Ifd* relinked = nullptr;
    u32 relinked_to = 0;
  };
  /// Decides which directories such a save writes anew, which must come before their bytes are
  /// claimed. IFD0 was at `stored_ifd0`. Without `may_relink`, every directory before one that
  /// moves moves too, and the header is the pointer that changes.
  void PlanKept(const KeptPlan& plan, u32 stored_ifd0, bool may_relink = true);
  /// The link that the plan changes where it lies, from the base; nothing when that is the
  /// header's.
  std::optional<Extent> RelinkedLink() const;
  /// Places those directories as PlanKept decided.
  Kept PlaceKept(KeptPlan& plan);
  /// The directories that InsertIfd has taken the place of since the last save.
  const std::vector<Ref<Ifd>>& Replaced() const { return replaced_; }

 private:
  struct Position {
    Ifd* ifd = nullptr;
    u32 index = 0;
  };

  Ref<Ifd> head_;
  mutable Position last_found_;
  std::vector<Ref<Ifd>> replaced_;
  /// The index among the live directories of the one whose link PlaceKept changes in place.
  std::optional<std::size_t> relinked_;
  bool changed_ = false;
};

}  // namespace cux::tiff
