#include "tiff/classes.h"

#include "tiff/directories/exif_parsers.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/raw_ifd_parsers.h"

namespace cux {

ClassTable TiffClasses() {
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxMetaBlockParser>(ClassId::MetaBlockParser),
      PublicClass<CuxIFDBlockParser>(ClassId::IFDBlockParser),
      PublicClass<CuxExifBlockParser>(ClassId::ExifBlockParser),
      PublicClass<CuxGPSBlockParser>(ClassId::GPSBlockParser),
      PublicClass<CuxInteropBlockParser>(ClassId::InteropBlockParser),
      PublicClass<CuxMakerNoteBlockParser>(ClassId::MakerNoteBlockParser),
      PublicClass<CuxIFDBlockParserZR2>(ClassId::IFDBlockParserZR2),
      PublicClass<CuxIFDBlockParserTiffRaw>(ClassId::IFDBlockParserTiffRaw),
  };
  return kRows;
}

}  // namespace cux
