#pragma once

#include "cux/class_ids.h"
#include "jpeg/segments/segment_types.h"
#include "jpeg/segments/tiff_segment_parser.h"
#include "paths/interfaces/parser_types.h"

namespace cux::jpeg {

/// The APP2 segment that holds the MP header: the index of the images of a multi-picture file.
class CuxJPEGAPP2MpfParser : public TiffSegmentParser {
 protected:
  CuxJPEGAPP2MpfParser() : TiffSegmentParser(kFormat) {}

 private:
  static constexpr Format kFormat = {
      .parser_type = kMpfParserType,
      .marker = kApp2,
      .signature = kMpfSignature,
      .header_size = kMpfSignature.size(),
      .root_class_id = ClassId::MPFTIFFParaser,
      .key = Key::Mpf,
      .key_is_optional = false,
  };
};

}  // namespace cux::jpeg
