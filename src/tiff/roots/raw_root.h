#pragma once

#include "paths/parsers/offset_tag.h"
#include "tiff/roots/tiff_parser.h"

namespace cux::tiff {

/// What the roots of the raw files that are TIFF structures share. Such a file has a fixed kind,
/// eight bytes of its own behind the header, and a maker-note tag that points at the raw image.
class RawTiffRoot : public CuxTIFFParser {
 public:
  u32 GetFileKind() override { return file_kind_; }
  Result DetermineFileKind() override { return ResultOk; }
  Result OpenOptionalData() override;
  /// The file itself cannot be removed.
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result Save(CuxStream_i* target) override;

 protected:
  static constexpr u32 kLeadSize = 8;
  static constexpr u32 kHeadSize = TiffHeader::kSize + kLeadSize;
  static constexpr OffsetTag kRawImageOffsetTag{u"/ifd/exif/makernote/{ushort=0x0081}"};

  explicit RawTiffRoot(u32 file_kind) : CuxTIFFParser(file_kind) {}

  void ClaimBody(ByteClaims& claims) override;
};

}  // namespace cux::tiff
