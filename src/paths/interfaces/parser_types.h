#pragma once

#include "runtime/types.h"

namespace cux {

/// What a root answers to GetFileFormat and, as a rule, to GetParserType.
enum FileFormat : u32 {
  kTiffFileFormat = 1,
  kJpegFileFormat = 2,
  kBitmapFileFormat = 3,
  kTiffRawFileFormat = 4,
  kZrwFileFormat = 5,
  kZr2FileFormat = 6,
  kMovFileFormat = 7,
  kAviFileFormat = 8,
  kMp4FileFormat = 9,
  kZr3FileFormat = 10,
};

/// What a block answers to GetParserType.
enum ParserType : u32 {
  kXmpParserType = 0x1001,
  kPsirParserType = 0x1002,
  kIptcParserType = 0x1003,

  // Bitmap headers.
  kFileHeaderParserType = 0x1004,
  kCoreHeaderParserType = 0x1005,
  kInfoHeaderParserType = 0x1006,

  // JPEG segments.
  kJfifParserType = 0x1007,
  kImageResourcesParserType = 0x1008,
  kExifSegmentParserType = 0x1009,
  kXmpSegmentParserType = 0x100A,
  kIccParserType = 0x100B,
  kFlashpixParserType = 0x100C,
  kMpfParserType = 0x100D,
  kFrameHeaderParserType = 0x100E,

  // The records of a heap container.
  kImageRecordParserType = 0x100F,
  kPreviewRecordParserType = 0x1010,
  kThumbnailRecordParserType = 0x1011,
  kOtherRecordParserType = 0x1012,
  kPropertyHeapParserType = 0x1019,

  // TIFF directories.
  kExifParserType = 0x1013,
  kGpsParserType = 0x1014,
  kMakerNoteParserType = 0x1015,
  kIfdParserType = 0x1016,
  kZr2IfdParserType = 0x1017,
  kTiffRawIfdParserType = 0x1018,
  kInteropParserType = 0x101D,

  kTrailerParserType = 0x101A,
  kAppDataParserType = 0x101B,
  kBoxParserType = 0x101C,
};

}  // namespace cux
