/*
 * Builds JPEGs whose APP2 index lists further images behind the primary one, edits them by
 * metadata queries and checks what a save leaves of the images, the index and the bytes around
 * them. A test typically makes a file with MultiPictureJpeg or MpfSegment, changes it through a
 * Document and compares the images found in the result with those put in. The first tests cover
 * indexes that can be edited; later ones cover indexes that contradict the file or themselves,
 * where the point is that no image or scan data is lost.
 */
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

using Blobs = std::vector<Blob>;

// The count includes the primary image, so a file with two further images reads "Long 3".
constexpr char kCount[] = "/app2/mpf/ifd/{uint=0xB001}";

// The tests build these anew for each comparison, so a call must give the same bytes each time,
// and the two must differ, or an image under the wrong name would go unnoticed.
Blob Vga() { return SmallJpeg({}, 40, 2); }
Blob FullHd() { return SmallJpeg({}, 90, 3); }

// Entry 0 is the primary image and the further ones start at 1. The result carries the type in
// front of the value, as in "Short 2".
std::string Entry(const Tree& file, int entry, const std::string& field) {
  return file.Get("/app2/mpf/ifd/mpentry/[" + std::to_string(entry) + "]mpdata/" + field);
}

/// The images behind the primary one, which must reach exactly up to its end marker.
Blobs FurtherImages(const Blob& jpeg) {
  // Compares from the scan on because edits change the segments in front of it. The primary image
  // must therefore have the scan of a plain SmallJpeg().
  Blobs images = MpImagesOf(jpeg);
  EXPECT_EQ(FromScanOn(images.at(0)), FromScanOn(SmallJpeg()));
  images.erase(images.begin());
  return images;
}

TEST(MultiPicture, ImagesAndTheBytesAroundThemSurviveEdits) {
  for (const Endian order : {Endian::Little, Endian::Big}) {
    const Blob tail = "a movie" + SampleTrailer();
    const Document file(
        MultiPictureJpeg({}, {{kMpVga, Vga()}, {0x40000000 | kMpFullHd, FullHd(), "gap"}}, order) +
        tail);
    EXPECT_EQ(file.Get(kCount), "Long 3");
    EXPECT_EQ(file.GetBytes("/fullhdimage"), FullHd());
    std::uint64_t size = 0;
    Must(file.Root().GetSize(&size));
    // The stream's size leaves out the two images but still counts the gap between them and the
    // tail.
    EXPECT_EQ(size, file.Content().size() - Vga().size() - FullHd().size());

    Must(file.Set(kJpegMake, Text("Acme")));
    // Offsets in the index count from its own byte-order mark. The edit in front moves index and
    // images together, but this one widens the distance between them, so the offsets must be
    // rewritten.
    Must(file.Set("/com", Bytes8("behind the index")));
    Must(file.Save());
    EXPECT_EQ(FurtherImages(file.Content()), (Blobs{Vga(), FullHd()}));
    EXPECT_EQ(file.Written(), file.Content());

    const Blob larger = SmallJpeg({}, 3000, 4);
    Must(file.Set("/vgaimage", Bytes8(larger)));
    EXPECT_EQ(Entry(file, 1, "size"), "Long " + std::to_string(larger.size()));
    EXPECT_EQ(file.SavedAndReopened().GetBytes("/vgaimage"), larger);
    EXPECT_EQ(FurtherImages(file.Content()), (Blobs{larger, FullHd()}));
    // The larger image takes the old one's place, and what follows it, gap and tail included,
    // moves back unchanged.
    EXPECT_TRUE(file.Content().ends_with(larger + "gap" + FullHd() + tail));
  }
}

TEST(MultiPicture, TheLastImageKeepsATrailerOfItsOwn) {
  const Blob image = Vga() + SampleTrailer();
  const Document file(MultiPictureJpeg({}, {{kMpVga, image}}));
  // The trailer lies within the size that the index gives the last image, so it belongs to that
  // image and the file itself has none to remove.
  EXPECT_EQ(file.Remove("/optionaldata"), ParseResultNotFound);
  EXPECT_EQ(file.GetBytes("/vgaimage"), image);

  Must(file.Set("/optionaldata/{uint=3}", Bytes8("the file's")));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/optionaldata/{uint=3}"), "the file's");
  EXPECT_EQ(FurtherImages(file.Content()), Blobs{image});
}

TEST(MultiPicture, AddsAndRemovesImagesWithTheirEntries) {
  const Document file(SmallJpeg(JfifSegment()));
  Must(file.Set("/vgaimage", Bytes8(Vga())));
  Must(file.Set("/fullhdimage", Bytes8(FullHd())));
  Must(file.Save());
  EXPECT_EQ(FurtherImages(file.Content()), (Blobs{Vga(), FullHd()}));
  EXPECT_EQ(file.GetBytes("/app2/mpf/ifd/{uint=0xB000}"), "0100");
  EXPECT_EQ(Entry(file, 0, "type"), "Long " + std::to_string(0x80030000));
  EXPECT_EQ(Entry(file, 2, "type"), "Long " + std::to_string(0x40010002));
  // The primary entry refers to its dependent images by numbers counted from 1, so 2 and 3 mean
  // the entries [1] and [2] here. After the removal below the remaining image becomes number 2,
  // and 0 marks the free place.
  EXPECT_EQ(Entry(file, 0, "entry1") + Entry(file, 0, "entry2"), "Short 2Short 3");

  Must(file.Remove("/vgaimage"));
  EXPECT_EQ(file.Remove("/vgaimage"), ParseResultNotFound);
  EXPECT_EQ(file.Get(kCount), "Long 2");
  EXPECT_EQ(Entry(file, 0, "entry1") + Entry(file, 0, "entry2"), "Short 2Short 0");
  EXPECT_EQ(FurtherImages(file.SavedCopy()), Blobs{FullHd()});

  Must(file.Set("/vgaimage", Bytes8(Vga())));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/vgaimage"), Vga());
  // An added image goes to the end, whatever its kind, so the order is now the reverse of the
  // first save.
  EXPECT_EQ(FurtherImages(file.Content()), (Blobs{FullHd(), Vga()}));
}

TEST(MultiPicture, AnAddedImageIsCountedEvenIfItHadASpareEntry) {
  const Document file(MultiPictureJpeg({}, {{kMpVga, Vga()}}));
  // Lowers the count without touching the record of the image, which then lies beyond the counted
  // ones. Adding the image must raise the count again, or the new image would stay hidden as well.
  Must(file.Set(kCount, Long(1)));
  EXPECT_EQ(file.SavedAndReopened().Exists("/vgaimage"), "false");
  Must(file.Set("/vgaimage", Bytes8(FullHd())));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/vgaimage"), FullHd());
}

TEST(MultiPicture, AnImageGoesWithItsEntry) {
  const Blob original = MultiPictureJpeg({}, {{kMpVga, Vga()}, {kMpFullHd, FullHd()}});
  const Document file(original);
  Must(file.Remove("/app2/mpf/ifd/mpentry/[2]mpdata"));
  EXPECT_EQ(file.Exists("/fullhdimage"), "false");
  EXPECT_EQ(file.SavedAndReopened().Get(kCount), "Long 2");
  EXPECT_EQ(FurtherImages(file.Content()), Blobs{Vga()});
  // The removed image's bytes are gone too, not just its entry: nothing follows the first image.
  EXPECT_TRUE(file.Content().ends_with(Vga()));

  Must(file.Remove("/app2/mpf"));
  // Without an index nothing leads to the further images, so they go with it and the plain primary
  // image remains.
  EXPECT_EQ(file.SavedAndReopened().Content(), SmallJpeg());
}

TEST(MultiPicture, OtherImagesAreKeptBehindAnIndexThatStaysEditable) {
  const Blob right = SmallJpeg({}, 60, 5);
  // A stereo pair, and a thumbnail beside an image of a type that CIPA leaves undefined.
  const std::vector<MpImage> cases[] = {
      {{kMpDisparity, right}},
      {{kMpVga, Vga()}, {0, right, "gap"}, {0, FullHd()}},
  };
  for (const std::vector<MpImage>& images : cases) {
    const Blob original = MultiPictureJpeg({}, images, Endian::Big);
    const Document file(original);
    EXPECT_EQ(file.Get(kCount), "Long " + std::to_string(images.size() + 1));
    EXPECT_EQ(Entry(file, 1, "type"), "Long " + std::to_string(images[0].attribute));
    // Only the stereo case has a single image, and that one is no thumbnail.
    EXPECT_EQ(file.Exists("/vgaimage"), images.size() == 1 ? "false" : "true");
    // The last image of the second case has the bytes of FullHd() but type 0: the type in the
    // entry decides what an image is, not its content.
    EXPECT_EQ(file.Exists("/fullhdimage"), "false");
    Must(file.Set("/app2/mpf/ifd/{uint=0xB000}", Bytes8("0101")));
    Must(file.Set("/com", Bytes8("behind the index")));
    Must(file.Set(kJpegMake, Text("in front of it")));
    Must(file.Save());
    EXPECT_EQ(FurtherImages(file.Content()), FurtherImages(original));
    EXPECT_EQ(Document(file.Content()).GetBytes("/app2/mpf/ifd/{uint=0xB000}"), "0101");
  }

  // As stereo cameras write it: both images of the pair are of one type, the first representative.
  const Blob stereo =
      MultiPictureJpeg({}, {{kMpDisparity, right}}, Endian::Big, 0x20000000 | kMpDisparity);
  const Document pair(stereo);
  EXPECT_EQ(Entry(pair, 0, "type"), "Long " + std::to_string(0x20000000 | kMpDisparity));
  Must(pair.Set("/vgaimage", Bytes8(Vga())));
  const Blob saved = pair.SavedCopy();
  // Behind the pair, as its entry is.
  EXPECT_EQ(FurtherImages(saved), (Blobs{right, Vga()}));
  EXPECT_EQ(Document(saved).GetBytes("/vgaimage"), Vga());
  EXPECT_EQ(FromScanOn(MpImagesOf(saved).at(0)), FromScanOn(MpImagesOf(stereo).at(0)));
}

TEST(MultiPicture, AnIndexThatNamesAThumbnailTwiceIsOpaqueButFollowsItsImages) {
  const std::vector<MpImage> cases[] = {
      {{kMpVga, Vga()}, {kMpVga, FullHd()}},
      {{kMpPrimary, Vga()}},
  };
  for (const std::vector<MpImage>& images : cases) {
    for (const bool list_first : {false, true}) {
      const Blob original = MultiPictureJpeg({}, images, Endian::Big);
      const Document file(original);
      // Listing the names first must not change the outcome, so each case runs with and without
      // it.
      if (list_first) file.Names("/");
      EXPECT_EQ(file.Exists("/app2/mpf") + file.Exists("/app2/unknown"), "falsetrue");
      EXPECT_EQ(file.Set("/vgaimage", Bytes8(Vga())), ParseResultUnsupportedContent);
      Must(file.Set("/com", Bytes8("behind the index")));
      Must(file.Set(kJpegMake, Text("in front of it")));
      Must(file.Save());
      // Though its entries cannot be edited, the index still has its offsets adjusted, or the
      // comment added behind it would leave them pointing short of the images.
      EXPECT_EQ(FurtherImages(file.Content()), FurtherImages(original));
    }
  }
}

TEST(MultiPicture, AnImageAtThePrimaryScanMakesTheIndexOpaque) {
  const auto file_with = [](std::uint32_t offset) {
    return SmallJpeg(MpfSegment({{kMpPrimary, 0, 0}, {kMpVga, 50, offset}}), 500);
  };
  // From the index's byte-order mark, behind SOI, marker, length and signature.
  const std::size_t origin = 2 + 4 + kMpSignatureSize;
  // The offset field has a fixed width, so the scan's place can be measured in a file with offset
  // 0 and then put into the real one.
  const std::uint32_t scan = static_cast<std::uint32_t>(file_with(0).find("\xFF\xDA") - origin);
  const Document file(file_with(scan));
  // The scan and end marker are still listed, so the primary image was not cut off where the entry
  // claims another begins.
  EXPECT_EQ(file.Names("/"), "[0]soi app2 [0]dqt [0]sof [0]dht [1]dht [0]sos [0]eoi");
  EXPECT_EQ(file.Exists("/app2/unknown"), "true");
  // Two bytes on, just behind the scan's marker, the same entry is accepted as an image.
  EXPECT_EQ(Document(file_with(scan + 2)).Exists("/vgaimage"), "true");
}

TEST(MultiPicture, AStaleIndexCutsNothingOff) {
  const std::uint32_t behind = 300;
  // In turn: an offset past the end of the file; a size that overruns it, where 300 + 0xFFFFFFFF
  // wraps to 299 in 32 bits; an offset inside the index itself; two images that share the byte at
  // 349; and two that touch without overlap but are listed in reverse order.
  const std::vector<MpRecord> cases[] = {
      {{kMpVga, 50, 1000000}},
      {{kMpVga, 0xFFFFFFFF, behind}},
      {{kMpVga, 50, 8}},
      {{kMpVga, 50, behind}, {kMpFullHd, 50, behind + 49}},
      {{kMpVga, 50, behind + 50}, {kMpFullHd, 50, behind}},
  };
  for (std::vector<MpRecord> records : cases) {
    records.insert(records.begin(), {kMpPrimary, 0, 0});
    const Blob original = SmallJpeg(MpfSegment(records), 500);
    const Document file(original);
    EXPECT_EQ(file.Exists("/vgaimage"), "false");
    Must(file.Set(kJpegMake, Text("Acme")));
    EXPECT_EQ(FromScanOn(file.SavedAndReopened().Content()), FromScanOn(original));
  }
}

TEST(MultiPicture, RecordsThatLieOverTheirDirectoryAreLeftAlone) {
  // The MP Entry tag's offset, in the index that MultiPictureJpeg puts first.
  constexpr std::size_t kEntriesOffsetAt = 2 + 4 + kMpSignatureSize + 8 + 2 + 2 * 12 + 8;
  // These point the records at the TIFF header, at the start of the directory and into its first
  // entry. New image offsets written there would overwrite the directory, so the index must come
  // back byte for byte even though the image moves.
  for (const std::uint32_t entries : {0, 8, 20}) {
    const Blob original =
        Patched(MultiPictureJpeg({}, {{kMpVga, Vga()}}), kEntriesOffsetAt, Le32(entries));
    const Document file(original);
    const Blob index = file.GetBytes("/app2/unknown");
    Must(file.Set("/com", Bytes8("moves the image")));
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.GetBytes("/app2/unknown"), index);
    EXPECT_TRUE(saved.Content().ends_with(Vga()));
  }
}

TEST(MultiPicture, AnIndexEntryWithTheTagOfADirectoryIsANumberToAnEditInPlace) {
  // The index opens no directory below it, so the rational that the Exif tag would lead to is
  // shared with nothing, and the edit of the one at offset 8 stays where it lies.
  const Ifd one = Ifd().Raw(0xC000, kRationalField, 1, 8);
  const Ifd index = Ifd(one).Data(0xB000, "0100").Longs(0xB001, {0}).Sub(kExifTag, one);
  // The lead puts the rational 72/1 right behind the 8-byte header, at the offset 8 that both
  // directories give for it.
  const Blob tiff = BuildTiff({index}, Endian::Little, {.lead = Le32(72) + Le32(1)});
  const Blob original = SmallJpeg(Segment(kApp2, "MPF" + Zeros(1) + tiff));
  const Document file(original);
  // The names are in decimal: 34665 is the Exif tag, and the others are 0xB000, 0xB001 and 0xC000.
  EXPECT_EQ(file.Names("/app2/mpf/ifd"), "{uint=34665} {uint=45056} {uint=45057} {uint=49152}");
  Must(file.Set("/app2/mpf/ifd/{ushort=0xC000}", Scalar(VariantType::Rational, Ratio(300, 1))));
  Must(file.Save());
  // Just the eight bytes of the rational differ. Had it been taken as shared, the new value would
  // have had to go elsewhere.
  EXPECT_EQ(file.Content(), Patched(original, original.find(tiff) + 8, Le32(300) + Le32(1)));
}

TEST(MultiPicture, AScanWithoutEndMarkerStopsAtTheFirstImage) {
  Blob original = MultiPictureJpeg({}, {{kMpVga, Vga()}});
  // Overwrites the primary image's end marker, the two bytes right in front of the first further
  // image. The scan then has only the index to tell it where to stop.
  original = Patched(original, original.size() - Vga().size() - 2, "xx");
  const Document file(original);
  EXPECT_TRUE(file.GetBytes("/sos").ends_with("xx"));
  EXPECT_EQ(file.Exists("/eoi"), "false");
  Must(file.Set("/com", Bytes8("new")));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/vgaimage"), Vga());
}

}  // namespace
}  // namespace cux::test
