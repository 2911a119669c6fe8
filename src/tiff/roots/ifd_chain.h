#pragma once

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

 private:
  struct Position {
    Ifd* ifd = nullptr;
    u32 index = 0;
  };

  Ref<Ifd> head_;
  mutable Position last_found_;
  bool changed_ = false;
};

}  // namespace cux::tiff
