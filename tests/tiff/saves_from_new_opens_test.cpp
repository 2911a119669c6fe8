#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/client.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

// A photo manager saves a file again and again, each time from a new open, which knows nothing of
// what earlier saves released. The file settles all the same, and keeps what nobody edited.

namespace cux::test {
namespace {

constexpr std::uint16_t kArtistTag = 0x013B;
constexpr const char* kLabel = "/$(XMP)/xmp:Label";

const Blob kPacket =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<dc:format>image/tiff</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>" +
    Blob(300, ' ') + "<?xpacket end='w'?>";

/// A page whose IFD0 and packet lie behind its one strip, as a save that keeps the layout leaves
/// them, and a second page.
Blob DirectoriesBehindTheStrip() {
  const Blob strip = Pattern(256, 7);
  Ifd page;
  page.Shorts(0x0100, {16}).Shorts(0x0101, {16}).Shorts(0x0102, {8}).Shorts(0x0106, {1});
  page.Raw(0x0111, kLongField, 1, 8).Raw(0x0117, kLongField, 1, 256);
  page.Ascii(0x010F, "Maker").Data(700, kPacket, kByteField);
  return BuildTiff({page, GrayImage(3)}, Endian::Little, {.lead = strip});
}

/// Exif as cameras write it: IFD1 with a thumbnail, and another maker's note that does not read
/// as a directory, so that a save keeps the layout and no zeros are room but what it released.
Blob CameraJpeg() {
  const Blob note = "OTHERCAM" + Pattern(300, 5);
  const Ifd exif = Ifd().Data(0x9000, "0231").Data(kMakerNoteTag, note);
  const Ifd ifd0 = Ifd().Ascii(0x010F, "Other Maker").Ascii(0x0110, "Model 1").Sub(kExifTag, exif);
  const Ifd ifd1 = Ifd().Shorts(0x0103, {6}).Thumbnail(SmallJpeg({}, 600, 2));
  return SmallJpeg(ExifSegment(BuildTiff({ifd0, ifd1})), 4096);
}

struct Subject {
  const char* name;
  Blob file;
  std::string ifd0 = "/ifd";
};

std::vector<Subject> Subjects() {
  return {
      {"two pages with a packet", SampleTiff()},
      {"directories behind the strip", DirectoriesBehindTheStrip()},
      {"camera JPEG", CameraJpeg(), "/app1/ifd"},
  };
}

/// Long and short in turn, each unlike all others and as long as the others of its kind.
std::string ArtistOfSave(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", n);
  return n % 2 == 0 ? "artist of save " + std::string(number) + std::string(60, '-')
                    : "a" + std::string(number);
}

/// Save `n` from a new open: a long artist with a label, or a short one with the label removed.
Blob SaveOnce(const Subject& subject, const Blob& file, int n) {
  const Document document(file);
  EXPECT_EQ(document.Set(subject.ifd0 + "/{ushort=0x013B}", Text(ArtistOfSave(n))), ResultOk);
  if (n % 2 == 0) {
    EXPECT_EQ(document.Set(kLabel, Text("label " + std::to_string(n))), ResultOk);
  } else {
    EXPECT_EQ(document.Remove(kLabel), ResultOk);
  }
  EXPECT_EQ(document.Save(), ResultOk);
  return document.Content();
}

/// What nobody edits: the values and the image data that the saves must keep.
std::vector<std::string> Unedited(const Subject& subject, const Blob& file) {
  const Document document(file);
  std::vector<std::string> values;
  for (const char* path : {"/{ushort=0x010F}", "/{ushort=0x0110}", "/{ushort=0x0100}",
                           "/exif/{ushort=0x9000}", "/exif/{ushort=0x927C}"}) {
    values.push_back(document.Get(subject.ifd0 + path));
  }
  for (const char* path : {"/$(XMP)/dc:format", "/[1]ifd/{ushort=0x0103}", "/app1/[1]ifd"}) {
    values.push_back(document.Get(path));
  }
  const Blob tiff = subject.ifd0 == "/ifd" ? file : HeaderSegments(file).at(0).payload.substr(6);
  const IfdView ifd0(tiff);
  values.push_back(subject.ifd0 == "/ifd" ? ifd0.Image() : ifd0.Next().Image(0x0201, 0x0202));
  if (subject.ifd0 != "/ifd") values.push_back(FromScanOn(file));
  return values;
}

TEST(SavesFromNewOpens, SettleAndKeepWhatNobodyEdited) {
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    const std::vector<std::string> unedited = Unedited(subject, subject.file);
    Blob file = subject.file;
    std::vector<std::size_t> sizes;
    for (int n = 0; n < 300; ++n) {
      file = SaveOnce(subject, file, n);
      sizes.push_back(file.size());
      if (n < 20 || n % 50 == 49) {
        SCOPED_TRACE("save " + std::to_string(n + 1));
        ASSERT_EQ(Unedited(subject, file), unedited);
        EXPECT_EQ(Document(file).Get(subject.ifd0 + "/{ushort=0x013B}"), "Text " + ArtistOfSave(n));
        for (int earlier = std::max(0, n - 20); earlier < n; ++earlier) {
          EXPECT_EQ(file.find(ArtistOfSave(earlier) + '\0'), Blob::npos) << earlier;
        }
      }
    }
    // Saves 3 to 20 together grow the file by 1 KiB at most, and the next 280 not at all.
    const std::size_t after_two = sizes[1];
    const std::size_t largest_of_twenty = *std::max_element(sizes.begin(), sizes.begin() + 20);
    EXPECT_LE(sizes[19], after_two + 1024);
    EXPECT_LE(largest_of_twenty, after_two + 1024);
    EXPECT_LE(*std::max_element(sizes.begin() + 20, sizes.end()), largest_of_twenty);
  }
}

TEST(SavesFromNewOpens, InsideAJpegPutNothingBehindAnotherMakersNote) {
  // The note may run on behind its count; the value that follows it is released all the same.
  const Blob note = "OTHERCAM" + Pattern(300, 5);
  const Ifd exif = Ifd()
                       .AsGiven()
                       .Data(0x9000, "0231")
                       .Data(kMakerNoteTag, note)
                       .Ascii(0xA420, "unique image id that is long");
  const Ifd ifd0 =
      Ifd().Ascii(0x010F, "Other Maker").Ascii(kArtistTag, "artist").Sub(kExifTag, exif);
  const Document file(SmallJpeg(ExifSegment(BuildTiff({ifd0})), 4096));
  ASSERT_EQ(file.Set("/app1/ifd/exif/{ushort=0xA420}", Text("x")), ResultOk);
  ASSERT_EQ(file.Set("/app1/ifd/{ushort=0x013B}", Text("new artist, twenty")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob tiff = HeaderSegments(file.Content()).at(0).payload.substr(6);
  const IfdView saved_exif = IfdView(tiff).Sub(kExifTag);
  ASSERT_EQ(saved_exif.Value(kMakerNoteTag), note);
  EXPECT_EQ(tiff.substr(saved_exif.ValueOffset(kMakerNoteTag) + note.size(), 16), Zeros(16));
  EXPECT_EQ(Document(file.Content()).Get("/app1/ifd/{ushort=0x013B}"), "Text new artist, twenty");
}

}  // namespace
}  // namespace cux::test
