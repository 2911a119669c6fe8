/*
 * Builds the subjects that the proof tests share: a file's bytes, edits for a first save, edits
 * for a second save on the same root, and a function that extracts the picture data. The round
 * trip compares that function's result for the original and the saved file, so it must leave out
 * what an edit may rightly change, such as metadata. A basic builder per format gives defaults,
 * which the builders of single fixtures replace or extend before `Fixtures()` collects them.
 */
#include "proof/subjects.h"

#include <ostream>

#include "support/bitmap_builder.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

namespace cux::test {
namespace {

// Paths are put together from the IFD of a file kind and a tag below it: `kJpegIfd + kModel` gives
// `/app1/tiff/[0]ifd/{uint=272}`.
const std::string kJpegIfd = "/app1/tiff/[0]ifd";
const std::string kTiffIfd = "/[0]ifd";
const std::string kModel = "/{uint=272}";
const std::string kArtist = "/{uint=315}";
const std::string kCopyright = "/{uint=33432}";
const std::string kOwner = "/exif/makernote/{uint=9}";
const std::string kTrailerRecord = "/optionaldata/{uint=3}";
const std::string kBitmapInfo = "/bmpheader/bmpinfoheader";

/// A trailer's records read as Byte arrays.
Edit SetRecord(std::string path, std::size_t size) {
  return SetBytes(std::move(path), Pattern(size, 9), VariantType::Byte);
}

// The decoders may give up halfway through a damaged sample. What they gave until then counts.

Blob JpegPixels(const Blob& file) { return RunTool("djpeg in || true", file); }

// There is no `|| true` here, unlike in `JpegPixels`, so a decoder's failing exit status is left
// for `RunTool` to see.
Blob MultiPicturePixels(const Blob& file) {
  Blob pixels;
  for (const Blob& image : MpImagesOf(file)) pixels += RunTool("djpeg in", image);
  return pixels;
}

/// The pixels, all bytes from the scan on, and the further images that an index locates.
Blob ForeignJpegPictures(const Blob& file) {
  Blob pictures = JpegPixels(file) + FromScanOn(file);
  try {
    const std::vector<Blob> images = MpImagesOf(file);
    for (std::size_t i = 1; i < images.size(); ++i) pictures += images[i];
  } catch (const std::exception&) {
    // This text makes a lost index visible: if the index of the original could be read and that of
    // the saved file cannot, the two results differ; if neither can be read, they agree on this
    // point.
    pictures += "no index that leads anywhere";
  }
  return pictures;
}

/// The strips and tiles of all pages, as stored and as decoded.
Blob TiffPixels(const Blob& file) {
  // Only the lines of the raw hex dump are kept, because the tags that tiffinfo also prints may
  // change with an edit. The `;` lets convert run even if grep finds no line, and the prefix
  // `tiff:` names the format, which the bare file name `in` does not tell.
  return RunTool(
      "tiffinfo -d -r in | grep -a '^ [0-9a-f][0-9a-f]\\b'; convert tiff:in rgba:- || true", file);
}

Blob BitmapPixels(const Blob& file) { return RunTool("convert bmp:in rgba:- || true", file); }

Blob MovieChecksum(const Blob& file) { return RunTool("ffmpeg -v error -i in -f md5 -", file); }

/// For formats that no tool reads and whose image data never moves: the bytes that lie where
/// `original` has these payloads.
auto BytesInPlaceOf(const Blob& original, std::vector<Blob> payloads) {
  // The offset is looked up in the original and applied to the other file, so data that moved
  // shows as different bytes: a payload of 40 bytes at 800 is read back from 800 to 839. For a
  // payload that the original lacks, `find` gives npos and `substr` throws std::out_of_range.
  return [original, payloads = std::move(payloads)](const Blob& file) {
    Blob bytes;
    for (const Blob& payload : payloads) {
      bytes += file.substr(original.find(payload), payload.size());
    }
    return bytes;
  };
}

Subject Jpeg(std::string name, Blob bytes) {
  return {.name = std::move(name),
          .bytes = std::move(bytes),
          .same_size = {SetText(kJpegIfd + kModel, "Zelno Z2")},
          .growing = {SetLetters(kJpegIfd + kArtist, 300)},
          .later = {SetLetters(kJpegIfd + kCopyright, 401)},
          .pictures = JpegPixels};
}

Subject CameraJpeg() {
  Subject subject = Jpeg("Jpeg", SampleJpeg(64));
  subject.same_size.push_back(SetText("/app1/xmp/xmp:Rating", "5"));
  subject.growing.push_back(SetLetters("/app1/xmp/xmp:Label", 3000));
  subject.later = {Remove(kJpegIfd + "/gps")};
  return subject;
}

/// What an editor writes: JFIF, IPTC in image resources, a profile in two chunks and a comment.
Subject EditorJpeg() {
  // Three datasets of 1C, record, number, two-byte size and data, 7 + 10 + 7 = 24 bytes in all.
  // Number 5 holds the 5 letters of "Title", so setting "Other" at `{ushort=5}` keeps the size.
  const Blob iptc =
      Hex("1C 02 00 0002 0004  1C 02 05 0005") + "Title" + Hex("1C 02 19 0002") + "Up";
  const Blob resources = "Photoshop 3.0" + Zeros(1) + "8BIM" + Hex("0404 0000") +
                         Be32(iptc.size()) + iptc + "8BIM" + Hex("040A 0000 00000002 0101");
  const auto profile = [](int number) {
    return Segment(kApp2, "ICC_PROFILE" + Zeros(1) + U8(number) + U8(2) + Pattern(70, number));
  };
  Subject subject =
      Jpeg("EditorJpeg", SmallJpeg(JfifSegment() + profile(1) + profile(2) +
                                   Segment(kApp13, resources) + Segment(0xFFFE, "Hello")));
  // Replaces the default edit of the model, because this file has no Exif segment and the value
  // would have to be added.
  subject.same_size = {SetText("/[0]app13/iim/{ushort=5}", "Other")};
  subject.growing.push_back(SetLetters("/[0]app13/iim/{ushort=120}", 100));
  subject.later = {SetText("/app1/xmp/xmp:Rating", "5"), Remove("/[0]com")};
  return subject;
}

Subject MultiPicture() {
  Subject subject = Jpeg(
      "MultiPictureJpeg",
      MultiPictureJpeg(ExifSegment(BuildTiff({WithCameraTags()}, Endian::Big)),
                       {{kMpVga, SmallJpeg({}, 32, 5)}, {kMpFullHd, SmallJpeg({}, 48, 6), "gap"}}));
  subject.later = {SetBytes("/[0]com", Pattern(33))};
  subject.pictures = MultiPicturePixels;
  return subject;
}

Subject JpegWithTrailer() {
  // The maker note stores where the trailer starts, which is the size of the JPEG before it and
  // unknown until that is built. A first build with 0 gives the size, and the second build keeps
  // it, since the offset is a single Long whatever its value.
  const auto build = [](std::int64_t trailer_offset) {
    const Ifd note = OwnNote().Longs(0xD0, {trailer_offset});
    return SmallJpeg(ExifSegment(BuildTiff({WithCameraTags({}, note)})));
  };
  Subject subject = Jpeg("JpegWithTrailer", build(std::ssize(build(0))) + SampleTrailer());
  subject.same_size.push_back(SetRecord(kTrailerRecord, 5));
  subject.growing = {SetLetters(kJpegIfd + kOwner, 40), SetRecord(kTrailerRecord, 200)};
  subject.later = {SetRecord("/optionaldata/{uint=245}/{uint=1}", 50)};
  return subject;
}

Subject Tiff(std::string name, Blob bytes) {
  return {.name = std::move(name),
          .bytes = std::move(bytes),
          .same_size = {SetText(kTiffIfd + kModel, "Zelno Z2")},
          .growing = {SetLetters(kTiffIfd + kArtist, 300)},
          .later = {SetLetters(kTiffIfd + kCopyright, 401)},
          .pictures = TiffPixels};
}

Subject LittleEndianTiff() {
  Subject subject = Tiff("LittleEndianTiff", SampleTiff(Endian::Little));
  subject.same_size.push_back(SetText(kTiffIfd + "/xmp/dc:format", "image/TIFF"));
  subject.growing.push_back(SetLetters(kTiffIfd + "/iptc/{ushort=120}", 101));
  subject.later = {Remove(kTiffIfd + "/exif/interop")};
  return subject;
}

Subject Zr2() {
  Subject subject = Tiff("Zr2", SampleZr2() + SampleTrailer());
  // The trailer is edited only in the second round, so the first save has to carry it along as it
  // is.
  subject.later = {SetRecord(kTrailerRecord, 200)};
  return subject;
}

Subject TiffRaw() {
  Subject subject = Tiff("TiffRaw", SampleTiffRaw(SmallJpeg({}, 64)));
  subject.pictures = [](const Blob& file) {
    // Read anew from each file, so the JPEG may move as long as the offset in the maker note
    // follows it.
    const auto start = IfdView(file).Sub(kExifTag).Sub(kMakerNoteTag).Numbers(0x81).at(0);
    return TiffPixels(file) + RunTool("djpeg in", file.substr(start));
  };
  return subject;
}

Subject Zrw() {
  const Blob bytes = SampleZrw(500);
  return {.name = "Zrw",
          .bytes = bytes,
          .same_size = {SetText("/ImageProp/DeZelnoPrivate/{uint=2049}", "world")},
          .growing = {SetText("/ImageProp/{uint=2064}", "a longer one"),
                      SetRecord(kTrailerRecord, 200)},
          .later = {SetLetters("/optionaldata/optionalxmp/xmp:Label", 30)},
          .pictures = BytesInPlaceOf(bytes, {Pattern(40, 2), Pattern(500, 3), Pattern(60, 4)})};
}

Subject Zr3() {
  const std::string ifd = "/moov/ZelnoMetadata/ZMT1/TiffData/[0]ifd";
  const Blob bytes = SampleZr3();
  return {.name = "Zr3",
          .bytes = bytes,
          .same_size = {SetText(ifd + kModel, "Zelno R2")},
          .growing = {SetLetters(ifd + kArtist, 100), SetLetters("/XMP/xmp/xmp:Label", 300)},
          .later = {SetLetters(ifd + kCopyright, 51)},
          .pictures = BytesInPlaceOf(bytes, {bytes.substr(bytes.rfind("mdat"))})};
}

/// `maker_boxes` is the path of the box that holds the thumbnail and the XMP packet.
Subject Movie(std::string name, Blob bytes, const std::string& maker_boxes,
              const std::string& text) {
  // The thumbnail box holds a complete JPEG, so its IFD is reached by appending the JPEG path to
  // that of the box.
  const std::string ifd = maker_boxes + "/[0]ZLTH/[0]ZLDA" + kJpegIfd;
  return {.name = std::move(name),
          .bytes = std::move(bytes),
          .same_size = {SetText(ifd + kModel, "Zelno Z2"),
                        SetText(maker_boxes + "/[0]XMP_/xmp:Rating", "5")},
          .growing = {SetLetters(text, 20), SetLetters(ifd + kModel, 18)},
          .later = {SetLetters(maker_boxes + "/[0]XMP_/xmp:Label", 100)},
          .pictures = MovieChecksum};
}

Subject Bitmap(std::string name, Blob bytes) {
  const Edits across = {SetNumber(kBitmapInfo + "/xpixpermeter", VariantType::Long, 11800)};
  // The header fields of a bitmap have a fixed width, so even `growing` leaves the size as it is,
  // and the full disk test passes over this fixture.
  return {.name = std::move(name),
          .bytes = std::move(bytes),
          .same_size = across,
          .growing = {SetNumber("/bmpheader/reserved1", VariantType::Short, 7)},
          .later = {SetNumber("/bmpheader/reserved2", VariantType::Short, 8)},
          .pictures = BitmapPixels};
}

}  // namespace

// GoogleTest names the parameterized tests with this output, so a fixture's name must be unique
// and consist of letters, digits and underscores.
void PrintTo(const Subject& subject, std::ostream* out) { *out << subject.name; }

std::vector<Subject> Fixtures() {
  return {CameraJpeg(),
          EditorJpeg(),
          MultiPicture(),
          JpegWithTrailer(),
          LittleEndianTiff(),
          Tiff("BigEndianTiff", SampleTiff(Endian::Big)),
          Zr2(),
          TiffRaw(),
          Zrw(),
          Zr3(),
          Movie("Mov", SampleMov(), "/[0]moov/[0]udta",
                "/[0]moov/[0]meta/[0]ilst/[1]ItemStruct/[0]data"),
          Movie("Mp4", SampleMp4(), "/[0]moov/[0]uuid", "/[0]moov/[0]udta/[0]auth/Author"),
          Bitmap("Bitmap", RichBitmap())};
}

Subject ForeignSubject(std::string name, Blob bytes) {
  const bool is_jpeg = bytes.starts_with(Hex("FF D8"));
  // Whatever is neither JPEG nor bitmap is taken for a TIFF, even plain text, which is then
  // refused when it is opened. The first bytes must be looked at before `bytes` is moved away.
  const auto make = is_jpeg ? Jpeg : bytes.starts_with("BM") ? Bitmap : Tiff;
  Subject subject = make(std::move(name), std::move(bytes));
  // The same-size edits count on a known length of the old value, which a foreign file need not
  // have.
  subject.same_size.clear();
  if (is_jpeg) subject.pictures = ForeignJpegPictures;
  return subject;
}

}  // namespace cux::test
