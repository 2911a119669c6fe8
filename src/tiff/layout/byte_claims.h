#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "paths/changes/placement.h"
#include "tiff/layout/unopened_data.h"
#include "tiff/tiff_header.h"

namespace cux::tiff {

/// The bytes of `extents`, by offset, with those that overlap or touch joined.
std::vector<Extent> Union(std::vector<Extent> extents);

/// The bytes that the parts of a TIFF structure take. Some writers let two entries share a value,
/// and a malformed file lets anything overlap; such bytes cannot be rewritten for one part alone.
class ByteClaims {
 public:
  /// The save that the claims are for: one that rewrites the edited parts where they lie, or one
  /// that writes them anew elsewhere and keeps the layout of the rest. Claims for the question only
  /// of what such a save would keep reach what it does, but tell nothing of what is rewritten.
  enum class Save { InPlace, KeepingLayout, OnlyReach };

  /// The parts are those that lie in `source`.
  ByteClaims(const CuxStream_i* source, u64 data_size, Save save = Save::InPlace)
      : source_(source), data_size_(data_size), unopened_(data_size), save_(save) {
    claims_.reserve(kUsualCount);
  }

  bool KeepsLayout() const { return save_ != Save::InPlace; }
  /// How far the data reaches.
  u64 DataSize() const { return data_size_; }
  /// Whether a part that moves must be told from one that stays.
  bool TellsRewritten() const { return save_ != Save::OnlyReach; }
  /// Whether a part in `stream` takes bytes of the source. One that a value made, in memory, does
  /// not.
  bool Covers(const CuxStream_i* stream) const { return stream == source_; }

  /// A part that runs on beyond the data claims what the data holds of it, and leads to the rest.
  /// A save in place rewrites only what was read, and takes such a part, which no reader can read
  /// whole, for none: it claims nothing.
  void Add(Extent extent, bool rewritten) {
    rewritten = (rewritten && !keeping_) || replacing_;
    // A part that follows on one of its kind extends it; bytes that are only shielded take no
    // part.
    Claim* last = claims_.empty() ? nullptr : &claims_.back();
    if (last && last->extent.End() == extent.offset && extent.End() <= data_size_ &&
        last->rewritten == rewritten && !last->shields) {
      last->extent.length += extent.length;
    } else {
      Push(extent, rewritten, false);
    }
  }
  /// Bytes that may belong to a part, or may not: nothing new is put there, and nothing that is
  /// released there is kept for their sake. What the data holds of them is claimed whatever the
  /// save, for a save in place may still append a trailer.
  void Shield(Extent extent);
  /// The same for the bytes from `offset` on, as far as the next part: where a value of unknown
  /// size may lie. Those are kept even where they are released.
  void ShieldOnward(u64 offset) {
    if (offset >= TiffHeader::kSize && offset < data_size_) onward_.push_back(offset);
  }
  /// A part that stays even where all around it is replaced.
  void Keep(Extent extent);
  /// Whether image data of `size` bytes, which is `rewritten` or else stays, may be released. Its
  /// zeros are held in memory until the save is done, so a save releases only so much in all; the
  /// rest stays where it lies, claimed by Keep.
  bool MayRelease(u64 size, bool rewritten) {
    if (!rewritten && !replacing_) return true;
    if (size > release_budget_) return false;
    release_budget_ -= size;
    return true;
  }
  /// Pieces of image data, as far as both lists go; an offset of 0 stands for none.
  void AddPieces(std::span<const u32> offsets, std::span<const u32> sizes, bool rewritten);
  /// What `record` of a directory in `source` points at but the library does not open, which is
  /// not rewritten.
  void AddUnopened(const TiffSource& source, const IFDEntryRecord& record) {
    unopened_.Claim(source, record, *this);
  }
  /// For parts that may lie anywhere but in the header: then nothing can be rewritten in place,
  /// nor released, even where all around them is replaced.
  void ClaimEverything() { Keep({TiffHeader::kSize, data_size_ - TiffHeader::kSize}); }
  /// For a part whose extent cannot be told, such as another maker's note that does not read as a
  /// directory: any zeros of the data may be its own, and only what a save of ours released is
  /// room.
  void ClaimUnknownReach() { unknown_reach_ = true; }
  /// Runs `claim`, whose parts are all replaced: none of them stays where it lies.
  template <class Claim>
  void Replacing(Claim&& claim) {
    With(replacing_, std::forward<Claim>(claim));
  }
  /// Runs `claim`, whose parts all stay where they lie, whatever they tell.
  template <class Claim>
  void Keeping(Claim&& claim) {
    With(keeping_, std::forward<Claim>(claim));
  }

  /// What the walks over directories that nobody has opened may still count of what the parsers
  /// may hold, over all the walks of these claims: nothing until the first walk sets it.
  std::optional<u64>& UnreadRoom() { return unread_room_; }

  /// Whether a part that is to be rewritten overlaps another.
  bool Collide();
  /// Whether some of these bytes of one part belong to another as well.
  bool AreShared(Extent bytes) const;

  /// Every claimed extent, with those shielded onward, in no order.
  std::vector<Extent> Reached() const;
  /// Where the last claimed extent ends.
  u64 ReachedEnd() const;
  /// Where the last extent ends of the parts that stay where they lie, of those that start below
  /// `below`: what a save does not rewrite, and what is only shielded.
  u64 StayingEnd(u64 below) const;
  /// Whether zeros that nothing claims may still belong to a part; see ClaimUnknownReach.
  bool ReachIsUnknown() const { return unknown_reach_; }
  /// By offset and apart, the places behind the end of the data that parts lead to: a part that
  /// runs on beyond it, or a link that points there. Nothing new may land on them.
  std::vector<Extent> Ahead() const;
  /// By offset, the bytes of rewritten parts that no other part takes: what a save that writes the
  /// rewritten parts elsewhere leaves behind.
  std::vector<Extent> Released() const;
  /// By offset, what of the released bytes new bytes may take: none that are shielded.
  std::vector<Extent> ReleasedRoom() const;

 private:
  static constexpr std::size_t kUsualCount = 32;
  static constexpr u64 kMaxReleasedImageData = u64{1} << 20;

  struct Claim {
    Extent extent;
    bool rewritten;
    bool shields = false;
  };

  /// Claims what of `extent` lies in the data, and notes what lies beyond.
  void Push(Extent extent, bool rewritten, bool shields);
  /// The bytes that ShieldOnward shields, by the claims made so far.
  std::vector<Extent> ShieldedOnward() const;
  /// Runs `claim` with `mode` set, as it is set again for the claims around it.
  template <class Claim>
  static void With(bool& mode, Claim&& claim) {
    const bool outer = std::exchange(mode, true);
    claim();
    mode = outer;
  }

  const CuxStream_i* source_;
  u64 data_size_;
  std::vector<Claim> claims_;
  std::vector<u64> onward_;
  std::vector<Extent> ahead_;
  UnopenedData unopened_;
  Save save_;
  bool replacing_ = false;
  bool keeping_ = false;
  bool unknown_reach_ = false;
  u64 release_budget_ = kMaxReleasedImageData;
  std::optional<u64> unread_room_;
};

}  // namespace cux::tiff
