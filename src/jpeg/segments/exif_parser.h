/*
 * Sets up TiffSegmentParser for an APP1 payload that starts with the Exif signature and has the
 * TIFF parser as its root; the class adds only this constant format and no behaviour of its own.
 */
#pragma once

#include "cux/class_ids.h"
#include "jpeg/segments/segment_types.h"
#include "jpeg/segments/tiff_segment_parser.h"
#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {

/// The APP1 segment that holds Exif.
class CuxJPEGAPP1ExifParser : public TiffSegmentParser {
 protected:
  CuxJPEGAPP1ExifParser() : TiffSegmentParser(kFormat) {}

 private:
  static constexpr Format kFormat = {
      .parser_type = kExifSegmentParserType,
      .marker = kApp1,
      .signature = kExifSignature,
      .header_size = kExifHeaderSize,
      .root_class_id = ClassId::TIFFParser,
      .key = Key::Tiff,
      .key_is_optional = true,
  };
};

}  // namespace cux::jpeg
