/*
 * Picks a list of edits by a fixture's name and builds only that list. The lists are no sequences:
 * the failure test applies an edit to a freshly opened document and sweeps faults over it alone,
 * so one entry may remove a block that another one sets. An edit that the library does not accept
 * fails that test, whereas the answer of the save after it is only recorded and must then recur.
 */
#include "proof/other_edits.h"

#include <map>

#include "support/bitmap_builder.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

// The first edit removes `/app1/xmp` and a later one fills the same path from a TIFF, where the
// block lies under `/ifd/xmp`; both can stand here because no two entries share a document.
Edits OfCameraJpeg() {
  return {Remove("/app1/xmp"),
          Remove("/app1/tiff"),
          Remove("/$(XMP)/xmp:Rating"),
          Remove("/$(1stIFD)"),
          SetBytes("/$(1stIFD)/image", SmallJpeg()),
          SetText("/$(IFD)/{ushort=0x010F}", "Another make"),
          SetText("/$(XMP)/<xmpalt>dc:title/{'de-DE'}", "Titel"),
          SetTexts("/$(XMP)/<xmpbag>dc:subject", {"a", "b", "c"}),
          SetFrom("/app1/xmp", SampleTiff(), "/ifd/xmp"),
          SetText("/$(IPTC)/{ushort=120}", "Caption"),
          SetBytes("/app2/icc", Pattern(100)),
          SetBytes("/optionaldata/{uint=3}", Pattern(9)),
          SetBytes("/vgaimage", SmallJpeg()),
          SetNumber("/app0/version", VariantType::Short, 0x0102)};
}

Edits OfEditorJpeg() {
  // The fixture comes without an Exif segment, so the copies from `SampleJpeg()` need blocks that
  // are not there yet. The 70000 letters at the end exceed what one JPEG segment can hold, since
  // its two-byte length goes no further than 65535.
  return {Remove("/app13"),
          Remove("/app13/iim"),
          Remove("/$(IPTC)/{ushort=25}"),
          Remove("/app2/icc"),
          SetBytes("/app2/icc", Pattern(100)),
          SetTexts("/$(IPTC)/{ushort=25}", {"a", "b", "c"}),
          SetFrom("/app1/tiff", SampleJpeg(), "/app1/tiff"),
          SetFrom("/$(EXIF)", SampleJpeg(), "/$(EXIF)"),
          SetText("/$(GPS)/{ushort=1}", "S"),
          SetBytes("/$(IIM-HASH)", Pattern(16)),
          SetLetters("/$(XMP)/xmp:Label", 70000)};
}

Edits OfMultiPictureJpeg() {
  return {Remove("/vgaimage"), Remove("/app2/mpf"), Remove("/app2/mpf/ifd/mpentry/[1]mpdata"),
          SetBytes("/vgaimage", SmallJpeg({}, 100))};
}

Edits OfJpegWithTrailer() {
  // Goes from the whole trailer down to a record nested in record 245. Setting `/optionaldata`
  // swaps the trailer for one with a single record.
  return {Remove("/optionaldata"),
          Remove("/optionaldata/{uint=3}"),
          Remove("/optionaldata/optionalxmp"),
          Remove("/optionaldata/{uint=245}/{uint=1}"),
          Remove("/$(MAKERNOTE)"),
          SetBytes("/optionaldata", Trailer(TrailerRecord(1, "a"))),
          SetBytes("/optionaldata/{uint=245}/{uint=9}", Pattern(9))};
}

Edits OfLittleEndianTiff() {
  return {Remove("/ifd"),
          Remove("/[1]ifd"),
          Remove("/ifd/image"),
          Remove("/ifd/xmp"),
          Remove("/$(EXIF)"),
          Remove("/$(MAKERNOTE)/{ushort=1}[1]"),
          SetBytes("/ifd/image", Pattern(256, 7)),
          SetNumber("/$(MAKERNOTE)/{ushort=1}[1]", VariantType::Short, 9)};
}

Edits OfBigEndianTiff() {
  return {SetFrom("/[1]ifd/exif", SampleTiff(), "/ifd/exif"),
          SetFrom("/[2]ifd", SampleTiff(), "/ifd"),
          SetText("/[1]ifd/xmp/xmp:Rating", "1"),
          SetText("/[1]ifd/iptc/{ushort=5}", "Title"),
          SetText("/[1]ifd/exif/interop/{ushort=1}", "R98"),
          SetBytes("/$(IIM-HASH)", Pattern(16))};
}

Edits OfZr2() { return {Remove("/optionaldata"), SetBytes("/[3]ifd/image", Pattern(300))}; }

Edits OfTiffRaw() {
  // `SetFrom` with `/` takes the root block of the other file, so `/image` receives a complete
  // JPEG.
  return {SetBytes("/image/com", Pattern(30)), SetFrom("/image", SmallJpeg(), "/"),
          SetBytes("/optionaldata/{uint=3}", Pattern(9))};
}

Edits OfZrw() {
  return {Remove("/optionaldata"), SetBytes("/optionaldata", SampleTrailer()),
          SetText("/$(MODELNAME)[1]", "X")};
}

Edits OfZr3() {
  return {Remove("/$(GPS)/{ushort=18}"), Remove("/$(XMP)/xmp:Rating"),
          SetBytes("/$(THM)/com", Pattern(20)),
          SetBytes("/PreviewImages/PRVW/PreviewImageData/com", Pattern(3)),
          SetText("/moov/trak/mdia/minf/stbl/stsd/ZRAW/Compressorname", "abc")};
}

Edits OfMov() {
  return {Remove("/moov/meta/ilst['key:title']"),
          Remove("/$(GPS)"),
          SetText("/moov/meta/ilst['key:artist']", "Someone"),
          SetText("/moov/meta/ilst['key:title,lang:deu']", "Titel"),
          SetBytes("/$(THM)", SmallJpeg()),
          SetBytes("/$(XMP)", MovieXmpPacket(1000)),
          SetBytes("/moov/udta/ZLOP/{uint=0x74657374}", Pattern(30))};
}

Edits OfMp4() {
  // The last edit copies `/moov/udta/auth` from `SampleMp4()`, which is also what the fixture is
  // made of, so a block is written over its equal.
  return {Remove("/moov/udta/auth"), SetText("/moov/udta/loci/Name", "Elsewhere"),
          SetFrom("/$(THM)", MovieThumbnail(200), "/"),
          SetFrom("/moov/udta/auth", SampleMp4(), "/moov/udta/auth")};
}

Edits OfBitmap() {
  // As the fixture is itself `RichBitmap()`, both edits put a block over an equal one: the copying
  // is exercised while the values stay as they were.
  return {SetFrom("/bmpheader", RichBitmap(), "/bmpheader"),
          SetFrom("/$(BMPINFO)", RichBitmap(), "/$(BMPINFO)")};
}

}  // namespace

Edits OtherEdits(const std::string& fixture) {
  // The keys must match the names that `Fixtures()` gives its subjects.
  const std::map<std::string, Edits (*)()> edits = {{"Jpeg", OfCameraJpeg},
                                                    {"EditorJpeg", OfEditorJpeg},
                                                    {"MultiPictureJpeg", OfMultiPictureJpeg},
                                                    {"JpegWithTrailer", OfJpegWithTrailer},
                                                    {"LittleEndianTiff", OfLittleEndianTiff},
                                                    {"BigEndianTiff", OfBigEndianTiff},
                                                    {"Zr2", OfZr2},
                                                    {"TiffRaw", OfTiffRaw},
                                                    {"Zrw", OfZrw},
                                                    {"Zr3", OfZr3},
                                                    {"Mov", OfMov},
                                                    {"Mp4", OfMp4},
                                                    {"Bitmap", OfBitmap}};
  // `at` throws std::out_of_range for an unknown name, so a fixture without an entry fails its
  // test instead of passing with no edits tried.
  return edits.at(fixture)();
}

}  // namespace cux::test
