/*
 * Lists the JPEG parser classes under their class ids, for the code that creates parsers by id.
 * The MP index, for one, asks for its entries parser by ClassId::MPEntryDataBlockParser, so a row
 * must keep its id and class together.
 */
#include "jpeg/classes.h"

#include "jpeg/mpf/entries_parser.h"
#include "jpeg/mpf/index_parsers.h"
#include "jpeg/mpf/mpf_parser.h"
#include "jpeg/root/jpeg_parser.h"
#include "jpeg/segments/app13/resources_parser.h"
#include "jpeg/segments/app2/flashpix_parser.h"
#include "jpeg/segments/app2/icc_parser.h"
#include "jpeg/segments/exif_parser.h"
#include "jpeg/segments/fields/frame_header_parser.h"
#include "jpeg/segments/fields/jfif_parser.h"
#include "jpeg/segments/xmp/xmp_segment_parser.h"

namespace cux {

ClassTable JpegClasses() {
  using namespace jpeg;
  // The rows have static storage, so a table that merely refers to them stays valid after the
  // return. A further class needs its header included above and a row here.
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxJPEGParser>(ClassId::JPEGParser),
      PublicClass<CuxJPEGAPP1ExifParser>(ClassId::JPEGAPP1ExifParser),
      PublicClass<CuxJPEGAPP1XmpParser>(ClassId::JPEGAPP1XmpParser),
      PublicClass<CuxJPEGAPP0Parser>(ClassId::JPEGAPP0Parser),
      PublicClass<CuxJPEGAPP2IccParser>(ClassId::JPEGAPP2IccParser),
      PublicClass<CuxJPEGAPP2FlashpixParser>(ClassId::JPEGAPP2FlashpixParser),
      PublicClass<CuxJPEGAPP2MpfParser>(ClassId::JPEGAPP2MpfParser),
      PublicClass<CuxJPEGAPP13Parser>(ClassId::JPEGAPP13Parser),
      PublicClass<CuxJPEGSOFParser>(ClassId::JPEGSOFParser),
      PublicClass<CuxMPEntryDataBlockParser>(ClassId::MPEntryDataBlockParser),
      PublicClass<CuxMPFIFDBlockParser>(ClassId::MPFIFDBlockParser),
      PublicClass<CuxMPFTIFFParaser>(ClassId::MPFTIFFParaser),
  };
  return kRows;
}

}  // namespace cux
