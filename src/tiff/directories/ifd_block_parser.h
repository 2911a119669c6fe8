#pragma once

#include <array>
#include <memory>
#include <span>

#include "paths/interfaces/parser_types.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/image/image_data.h"

namespace cux::tiff {

/// An image directory, IFD0 or one that follows it: its entries and, as the element "image", the
/// strips or the JPEG stream that they locate. A rebuild carries its tiles too; it fails with
/// ParseResultUnsupportedLayout when an entry locates data that it cannot move.
class CuxIFDBlockParser
    : public DirectoryClass<CuxIFDBlockParser, CuxMetaBlockParser, CuxBaseIFDBlockParsePrivate_i> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  u32 GetParserType() override { return kIfdParserType; }

  Result GetImageDataSize(u64* size) override;
  /// A raw file's directories differ by their class, so the flag changes nothing.
  Result SetRawFileFlag(u8 /*flag*/) override { return ResultOk; }
  Result WriteImageData(CuxStream_i* stream, u64 base) override;
  u32 GetOriginalOffset() override;
  Result SetOriginalOffset(u32 offset) override;
  Result PatchNextIfdLink(CuxStream_i* stream, u32 next_offset) override;
  Result WriteIfd(CuxStream_i* stream, u64 base, u32* written_offset) override;

  u64 RebuiltSize() override;
  /// Whether "image" was edited, replaced or removed.
  bool ImageEdited() { return image_ && image_->GetModifiedFlags().Any(); }

  /// Removes the entries that locate data: image data, directories that are not opened and
  /// old-style JPEG tables. A directory that was copied out of another file has its tags, but
  /// their offsets would point at bytes of this one.
  void DropDataLocations();
  /// Where the last write put the first piece of the image data, be it strips, tiles or a JPEG
  /// stream, from the base; 0 when there is none.
  u32 WrittenImageOffset();

 protected:
  u32 GetBlockTag() const override { return Key::Ifd; }

  void LoadOwn() override;
  ChangeFlags OwnFlags() override;
  void ClaimOwn(ByteClaims& claims) override;
  /// For the last directory of a chain, as most thumbnails' are, that points at no directory below
  /// it and holds the pieces of its image data in its records: then the records tell what its
  /// parser would claim, whatever the class of that parser.
  bool ClaimUnmadeFollower(ByteClaims& claims) override;
  bool LeadsToUnopenedData(const IFDEntryRecord& record) const override;
  void WriteOwnInPlace(const TiffTarget& target) override;
  void DropOwnRecords(Drop how) override;
  void ForgetEntries() noexcept override;
  bool HasUnmovableData() override;
  bool RunsPastTheData() override;
  bool CanChangeByteOrder() override;

  EntryList RebuiltEntries() override;
  void WriteOwn(const TiffTarget& target) override;
  EntryList KeptEntries(KeptPlan& plan) override;
  void PlaceOwnData(KeptPlan& plan) override;
  void RequireMovable();

  /// What "image" stands for, looked for on first need; null when there is none or it is removed.
  CuxImageData* CreateImageData();

 private:
  /// A directory that was made in memory, or copied, has its tags but none of the data.
  bool LiesInFile() const { return stream_ && Offset() != 0; }
  bool HasPair(const ImagePair& pair);
  std::unique_ptr<CuxImageData> Locate(const ImagePair& pair);
  /// The thumbnail that the data cuts short, if any.
  CuxImageData* CutShortThumbnail();
  /// Enters the pieces at `offsets`, as large as `byte_counts` says; `edited` for those that a
  /// save replaces.
  static void ClaimPieces(std::span<const u32> offsets, std::span<const u32> byte_counts,
                          bool edited, ByteClaims& claims);
  /// The image, and what the other pairs of tags locate.
  std::vector<CuxImageData*> AllImageData();
  /// Those that a save keeping the layout writes anew: what was edited, or lies elsewhere.
  std::vector<CuxImageData*> MovedImageData(const KeptPlan& plan);
  bool PointsIntoFile(u16 tag);
  bool LacksByteCounts(const ImagePair& pair);
  bool HasWideSamples();
  u64 ImageDataSize();
  /// Whether the next element of a path is "image", and this directory is there to answer it.
  bool LeadsToImage(CuxPathBlockList_i* path) const;
  /// Hands a request for "image" to the image data.
  template <class Answer>
  Result OnImage(CuxPathBlockList_i* path, Result when_absent, Answer&& answer);

  Result SetImage(const EntryRequest& request, CuxVariant_i& value);
  u32 RowSize();
  /// What readers take a strip or tile of `pair` to hold when its samples are uncompressed: as
  /// many rows as it promises, and no more than the image has. Nothing when that cannot be told,
  /// as for compressed samples.
  std::optional<u64> RawPieceSize(ImagePair pair);
  void UpdateImageDataTags();
  void RemoveEntries(std::initializer_list<u16> tags);

  std::unique_ptr<CuxImageData> image_;
  std::array<std::unique_ptr<CuxImageData>, std::size(kImagePairs)> carried_;
  u32 inherited_offset_ = 0;
};

}  // namespace cux::tiff
