#pragma once

#include <array>

#include "paths/interfaces/parser_types.h"
#include "tiff/roots/raw_root.h"

namespace cux::tiff {

/// The root of a TIFF-based raw file. Its raw image, the child "image", is a JPEG stream that runs
/// from where the maker note says to the end of the body.
class CuxTIFFRawParser : public RawTiffRoot {
 public:
  CuxTIFFRawParser() : RawTiffRoot(kFormatTiffRaw) {}

  Result Open(CuxStream_i* stream, u64 base) override;
  u32 GetFileFormat() override { return kTiffRawFileFormat; }
  /// The file is recognised by its byte order, so that cannot change.
  Result SetByteOrder(u32 order) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  /// Both refuse with ParseResultUnsupportedLayout while the maker note lacks the image's offset:
  /// the file would not open again.
  Result Save(CuxStream_i* target) override;
  Result WriteTo(CuxStream_i* target) override;
  Result Rebase(CuxStream_i* stream, u64 base) override;
  Result DropWriteRecords(Drop how) override;

 protected:
  Ref<Block> CreateIfdParser() override { return NewChild(ClassId::IFDBlockParserTiffRaw); }
  Ref<CuxRootBlockParsePrivate_i> Clone() override { return CloneAs(ClassId::TIFFRawParser); }
  void Parse() override;

  CuxBaseBlockParse_i* FindOtherChild(u32 key) override;
  Result SetOtherChild(const PathStep& step, CuxPathBlockList_i* path,
                       CuxVariant_i& value) override;
  std::vector<std::u16string> ListChildren() override;

  ChangeFlags BodyFlags() override;
  void ClaimBody(ByteClaims& claims) override;
  u64 RebuiltBodySize() override;
  u32 RebuildBody(CuxStream_i& store, u64 base) override;
  std::vector<Extent> RebuiltRoom() override;
  /// Also without a trailer, for that is where the raw image ends.
  bool RebuildPointsAtTrailer() override { return true; }
  /// The raw image runs on to the end of the body, so nothing can go behind that end.
  bool CanKeepLayout() override;
  /// The raw image stays where it is, whatever an edit of its tag says.
  void PatchKeptOffsets(CuxStream_i& written, u64 start) override {
    kRawImageOffsetTag.Patch(*this, written, start, image_offset_);
  }

 private:
  u32 ReadRawImageOffset();
  /// Whether the raw image would begin in the head, in a directory or in front of one, which every
  /// rebuild would then carry along once more as part of the image.
  bool ImageStartsInTiffData();
  void RequireRawImageOffset();
  /// Where the source holds the raw image.
  Extent StoredImage();
  /// Null when the file has no raw image or it is removed.
  HostedRoot* OpenRawImage();
  /// An attached JPEG root; on the `data` bytes of `stream` when there is one.
  Ref<HostedRoot> NewImageRoot(CuxStream_i* stream = nullptr, Extent data = {}, u64 base = 0);
  bool IsImageEdited() const;

  /// Zeros that a rebuild leaves between the TIFF data and the raw image. Nothing can go behind the
  /// image, so without them every growing edit after this one would move the image once more.
  static constexpr u64 kRoomBeforeImage = 4096;

  std::array<u8, kLeadSize> lead_bytes_ = {};
  /// Kept apart from its tag, so that no edit of the maker note can lose the image.
  u64 image_offset_ = 0;
  WriteRecords<> image_writes_;
  /// Null from a save until a path leads to it again.
  Ref<HostedRoot> image_root_;
  bool image_replaced_ = false;
};

}  // namespace cux::tiff
