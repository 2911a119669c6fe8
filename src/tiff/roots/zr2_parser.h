#pragma once

#include "paths/interfaces/parser_types.h"
#include "tiff/directories/raw_ifd_parsers.h"
#include "tiff/roots/raw_root.h"

namespace cux::tiff {

/// The root of a ZR2 file. IFD 3 holds the raw image, and the file's head points at that IFD.
class CuxZR2Parser : public RawTiffRoot {
 public:
  CuxZR2Parser() : RawTiffRoot(kFormatZr2) {}

  u32 GetFileFormat() override { return kZr2FileFormat; }
  Result SetByteOrder(u32 /*order*/) override { return ParseResultNotImplemented; }
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;

 protected:
  Ref<Block> CreateIfdParser() override { return NewChild(ClassId::IFDBlockParserZR2); }
  Ref<CuxRootBlockParsePrivate_i> Clone() override { return CloneAs(ClassId::ZR2Parser); }
  u64 RebuiltBodySize() override;
  u32 RebuildBody(CuxStream_i& store, u64 base) override;
  bool RebuildPointsAtTrailer() override;
  /// The raw image is found through tag 0x81 as well, so it moves only in a rebuild.
  bool CanKeepLayout() override;
  void RepointKept(CuxStream_i* staged, WriteOrder& order) override;
  /// The raw image stays where it is, whatever an edit of its tag says.
  void PatchKeptOffsets(CuxStream_i& written, u64 start) override;
  /// The head always names IFD 3, or holds 0.
  bool HeadLinksChain() override { return true; }
  IfdChain::Ifd* HeadLinkedIfd() override;

 private:
  /// Fails with ParseResultUnsupportedLayout in a file without IFDs.
  CuxIFDBlockParserZR2& Ifd0() const;
  bool IsImageFirst() const;
  /// Writes the image data of all IFDs, and returns where that of the raw IFD starts, or 0.
  u64 WriteIfdImageData(CuxStream_i& store, u64 base) const;
  /// 0 for what is not there.
  u32 GetRelativeOffsetOf(const char16_t* path);
  /// Whether the maker note's tag of the raw image's offset has been set since the file was read.
  bool IsRawImageOffsetEdited();
  /// Runs `edit`, and where it takes IFD 3 away or puts another in its place, sets that tag to 0.
  template <class Edit>
  Result FollowingRawIfd(Edit&& edit);
};

}  // namespace cux::tiff
