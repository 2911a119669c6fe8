#pragma once

#include "cux/class_ids.h"
#include "jpeg/segments/segment_types.h"
#include "jpeg/segments/tiff_segment_parser.h"

namespace cux {

/// The APP1 segment that holds Exif.
class CuxJPEGAPP1ExifParser : public TiffSegmentParser {
 protected:
  CuxJPEGAPP1ExifParser() : TiffSegmentParser(kFormat) {}

 private:
  static constexpr Format kFormat = {
      .parser_type = jpeg::SegmentParserType::Exif,
      .marker = jpeg::kApp1,
      .signature = jpeg::kExifSignature,
      .header_size = jpeg::kExifHeaderSize,
      .root_class_id = ClassId::TIFFParser,
      .key = Key::Tiff,
      .key_is_optional = true,
  };
};

}  // namespace cux
