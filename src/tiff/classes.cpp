/*
 * Lists the TIFF parser classes, from the roots down to the directory parsers, each paired with
 * the ClassId it is registered under.
 */
#include "tiff/classes.h"

#include "tiff/directories/exif_parsers.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/directories/raw_ifd_parsers.h"
#include "tiff/roots/tiff_raw_parser.h"
#include "tiff/roots/zr2_parser.h"

namespace cux {

ClassTable TiffClasses() {
  using namespace tiff;
  // Static, so that the returned table can refer to these rows after the function ends. A new
  // parser needs a row here and the header that defines its class.
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxTIFFParser>(ClassId::TIFFParser),
      PublicClass<CuxZR2Parser>(ClassId::ZR2Parser),
      PublicClass<CuxTIFFRawParser>(ClassId::TIFFRawParser),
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
