#pragma once

#include "bitmap/field_header.h"

namespace cux::bitmap {

/// Marks a core header.
struct CuxBaseBitmapInfoOS2ParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("ED8E01EA-DA5B-6D4D-8FD5-03A91BCCE0D4");
};

/// Marks an info header.
struct CuxBaseBitmapInfoWindowsParsePrivate_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("BDB9A312-A41B-9946-8992-E7D72BC91A90");
};

/// The second header of a bitmap, which describes the image and begins with its own size.
class CuxBitmapInfoParser : public FieldHeader {
 protected:
  using FieldHeader::FieldHeader;

 private:
  void DecodeFields(ByteView following) override;
  Result CheckFieldStep(const PathStep& step) const override;
};

/// The 12-byte core header of OS/2 bitmaps.
class CuxBitmapInfoOS2Parser
    : public Extended<CuxBitmapInfoParser, CuxBaseBitmapInfoOS2ParsePrivate_i> {
 public:
  CuxBitmapInfoOS2Parser();
};

/// The 40-byte info header of Windows bitmaps.
class CuxBitmapInfoWindowsParser
    : public Extended<CuxBitmapInfoParser, CuxBaseBitmapInfoWindowsParsePrivate_i> {
 public:
  CuxBitmapInfoWindowsParser();
};

}  // namespace cux::bitmap
