#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "paths/parsers/parent_link.h"
#include "tiff/entries/entry_node.h"
#include "tiff/tags.h"

namespace cux::tiff {

inline constexpr u32 kBitsPerByte = 8;

/// Two tags that together locate image data.
struct ImagePair {
  u16 offsets;
  u16 byte_counts;

  friend bool operator==(const ImagePair&, const ImagePair&) = default;
};

inline constexpr ImagePair kStripPair = {Tag::StripOffsets, Tag::StripByteCounts};
inline constexpr ImagePair kJpegPair = {Tag::JpegOffset, Tag::JpegLength};
inline constexpr ImagePair kTilePair = {Tag::TileOffsets, Tag::TileByteCounts};
inline constexpr ImagePair kImagePairs[] = {kStripPair, kJpegPair, kTilePair};

/// Runs of bytes, by their offsets from a base.
struct PieceLayout {
  std::vector<u32> offsets;
  std::vector<u32> byte_counts;
};

/// The data that one pair of tags locates. It stays in the file as ranges until it is replaced. A
/// single piece that is a JPEG stream is opened as a nested root when a path leads to it, and is
/// copied like any other piece unless that root was edited.
class CuxImageData {
 public:
  /// The pieces `stored` in the owner's stream; none for data that is about to be set.
  CuxImageData(CuxMetaBlockParser& owner, const ParentLink& host, ImagePair pair,
               PieceLayout stored);

  Result GetValueAt(const EntryRequest& request, CuxVariant_i& out);
  /// Data that is no JPEG stream is cut into strips of `row_size` bytes; 0 makes it one strip.
  Result SetValueAt(const EntryRequest& request, CuxVariant_i& value, u32 row_size);
  Result RemoveAt(const EntryRequest& request);
  Result GetChildNamesAt(const EntryRequest& request, CuxVariant_i& names);
  Result ExistsAt(const EntryRequest& request, bool& exists);
  std::optional<u32> GetOffsetOf(const EntryRequest& request);

  ImagePair Pair() const { return pair_; }
  bool IsRemoved() const { return flags_.removed; }
  /// The pieces as the file holds them.
  const PieceLayout& StoredPieces() const { return stored_; }
  /// Of the first piece in the file; 0 when the file holds none.
  u32 StoredOffset() const { return stored_.offsets.empty() ? 0 : stored_.offsets.front(); }
  /// Whether the data cuts a thumbnail short. Its pieces are then what the data holds, and that is
  /// their length wherever the thumbnail is written anew.
  bool IsCutShort() const { return cut_short_; }
  /// What the tags say of data that was set until it is written: its sizes at the old offsets.
  PieceLayout GetPieceLayout() const;
  /// Whether the directory's tags describe the data. When a set has failed between the data and the
  /// tags, they do not, and nothing is written until it is repeated.
  void SetDescribed(bool described) { described_ = described; }

  ChangeFlags GetModifiedFlags();
  Ref<Status> GetModificationStatus();
  void SetModificationStatus(Status& status);

  /// The bytes that WritePieces writes.
  u64 GetSize();
  /// Puts LONG entries, which WritePieces fills in, in the place of the pair's own.
  void SubstituteEntries(EntryList& entries);
  /// Writes the pieces back to back at the target's position.
  void WritePieces(const TiffTarget& target);
  void WriteInPlace(const TiffTarget& target);
  void DropWriteRecords(Drop how);

 private:
  /// The pair's entries in a rebuilt directory.
  struct StandIns {
    StandIns(CuxMetaBlockParser& owner, ImagePair pair)
        : offsets(owner, pair.offsets), byte_counts(owner, pair.byte_counts) {}

    CuxIFDEntryNode offsets;
    CuxIFDEntryNode byte_counts;
  };

  /// The pieces as they are now, and the stream that holds them.
  const PieceLayout& Pieces() const { return replacement_ ? replaced_ : stored_; }
  TiffSource PieceSource() const;
  /// Fails unless the pieces are all there, and returns their total size.
  u64 CheckedSize() const;
  /// A piece that a sparse file leaves out has the offset 0.
  bool IsHole(std::size_t piece) const { return !replacement_ && stored_.offsets[piece] == 0; }

  /// Checks the pieces and opens them if they are a JPEG stream.
  void Load(const EntryRequest& request);
  Ref<HostedRoot> OpenJpeg(const TiffSource& source, Extent extent) const;
  bool IsJpegEdited() const;
  Result SetInsideJpeg(const EntryRequest& request, CuxVariant_i& value);
  void Replace(const Ref<CuxMemoryStream_i>& data, u32 row_size);
  /// Whether the new pieces can be written over the old ones.
  bool FitsStoredPieces() const;

  /// Calls `visit(stream, position, length)` for the pieces in order, adjacent ones as one.
  template <class Visit>
  void ForEachRun(Visit&& visit) const;
  Bytes ReadAll() const;
  u8 ByteAt(u64 index) const;
  PieceLayout CopyPieces(const TiffTarget& target) const;
  PieceLayout WriteJpeg(const TiffTarget& target) const;

  CuxMetaBlockParser& owner_;
  const ParentLink& host_;
  ImagePair pair_;
  PieceLayout stored_;
  Ref<CuxMemoryStream_i> replacement_;
  PieceLayout replaced_;
  Ref<HostedRoot> jpeg_;
  bool loaded_ = false;
  bool described_ = true;
  bool cut_short_ = false;
  ChangeFlags flags_;

  std::unique_ptr<StandIns> stand_ins_;
  WriteRecords<std::vector<u32>> written_offsets_;
};

}  // namespace cux::tiff
