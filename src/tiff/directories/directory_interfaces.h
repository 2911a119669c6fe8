#pragma once

#include "paths/interfaces/parser_interfaces.h"

// The further faces of the directory parsers, by which their kinds are also told apart.

namespace cux::tiff {

/// Marks every directory. Asking for it takes a tenth of the time of a dynamic_cast.
struct TiffDirectory_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("6B1D52C7-3E94-4A08-9F61-C2D07A85E3B4");
};

/// An image directory as the root that rebuilds a file sees it.
struct CuxBaseIFDBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("AF1209E9-9D42-6A42-A87E-4E8AE8480EEF");

  /// The bytes that WriteImageData writes: strips, tiles and JPEG stream.
  virtual Result GetImageDataSize(u64* size) = 0;
  virtual Result SetRawFileFlag(u8 flag) = 0;
  /// Writes the image data at the stream's position and enters it in the directory last written.
  virtual Result WriteImageData(CuxStream_i* stream, u64 base) = 0;
  /// Where the directory lies in the file; 0 for one that was made in memory.
  virtual u32 GetOriginalOffset() = 0;
  /// Gives a directory without a place that of another; otherwise ParseResultNotOpened.
  virtual Result SetOriginalOffset(u32 offset) = 0;
  /// Fills in the link of the directory last written. The stream's position stays.
  virtual Result PatchNextIfdLink(CuxStream_i* stream, u32 next_offset) = 0;
  /// Writes this directory alone, at the next even offset, with its values and image data.
  virtual Result WriteIfd(CuxStream_i* stream, u64 base, u32* written_offset) = 0;
};

/// How a ZR2 file orders its directories and their image data.
enum Zr2Layout : u16 { kZr2ImageFirst = 1, kZr2ChainFirst = 2 };

struct CuxBaseIFDBlockParseZR2Private_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("92DB0729-8AAD-0B45-AFF5-2E39E7519DCA");

  /// The Zr2Layout of the source file.
  virtual Result GetWriteLayout(u16* layout) = 0;
  /// Writes the chain, each directory followed by its values, XMP packet and image data.
  virtual Result WriteImageFirst(CuxStream_i* stream, u64 base, u32* written_offset) = 0;
  /// Writes the chain and then its XMP packets, last first. The image data is left to the caller.
  virtual Result WriteChainFirst(CuxStream_i* stream, u64 base, u32* written_offset) = 0;
};

struct CuxBaseExifBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("2A7AA00D-B51B-CB44-AE0C-25B30620CD02");

  virtual Result SetOwnMakerNote(u8 flag) = 0;
  virtual Result SetFlag2(u8 flag) = 0;
};

struct CuxBaseGPSBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("510058C7-E96C-794A-BEE7-5CD5A9E9CD87");
};

struct CuxBaseInteropBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("053B468E-DEA9-274E-86C4-A9F1E0F0A38B");
};

struct CuxBaseMakerNoteBlockParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("DC55A00F-33A6-5342-81F7-7E14C9B8DE6C");

  virtual Result SetOwnMaker(u8 flag) = 0;
  /// Is added to the value offsets of a note whose footer records the offset 0. It is given before
  /// the note makes any entry; a different one afterwards gives ParseResultInvalidRequest.
  virtual Result SetOffsetCorrection(u32 correction) = 0;
};

}  // namespace cux::tiff
