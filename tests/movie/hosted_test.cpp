// The thumbnail and the XMP packet, and what other programs make of an edited movie.

#include "movies.h"
#include "paths/interfaces/parser_interfaces.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

// Both paths are queries in which $(...) stands for a place that differs between MOV and MP4, so
// one test body can serve both kinds of sample.
constexpr std::string_view kRating = "/$(XMP)/xmp:Rating";
constexpr std::string_view kModel = "/$(MODELNAME)";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != Blob::npos;
}

TEST(Thumbnail, IsEditedThroughItsPaths) {
  for (const Blob& movie : {SampleMov(), SampleMp4()}) {
    const Document file(movie);
    EXPECT_EQ(file.Get(kModel), "Text Zelno Z1");
    EXPECT_EQ(file.Root().GetModelId(), 0x80000001U);
    EXPECT_EQ(file.GetBytes("/$(THM)"), MovieThumbnail());
    EXPECT_EQ(file.Remove("/$(THM)"), ParseResultNotImplemented);
    EXPECT_EQ(file.Set(kModel, Text(Blob(1000, 'x'))), ParseResultTooLarge);
    // The refused removal and the refused text must leave nothing pending; otherwise the save
    // below would write more than the one changed digit.
    EXPECT_EQ(file.Flags(), "");

    Must(file.Set(kModel, Text("Zelno Z2")));
    Must(file.Save());
    // "Zelno Z1" and "Zelno Z2" have the same length, so a single differing byte proves that no
    // size, offset or padding was rewritten along with the text.
    EXPECT_EQ(CountDifferences(file.Content(), movie), 1U);
    Must(file.Set(kModel, Text("A much longer name")));
    Must(file.Remove("/$(GPS)"));
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kModel), "Text A much longer name");
    EXPECT_EQ(saved.Exists("/$(GPS)"), "false");
    // Both sides are cut at the offset that ZLOP has in the unedited movie, so they match only if
    // the longer name and the removed GPS data have moved nothing from there on.
    EXPECT_EQ(saved.Content().substr(movie.find("ZLOP")), movie.substr(movie.find("ZLOP")));
  }
}

TEST(Thumbnail, IsReplacedWithinTheSizeOfItsList) {
  // Zeros fill the list to 2000 bytes whatever the image, so movies with different images can be
  // compared whole. The two boxes add 8 + 11 = 19 bytes to the image, which may thus have at most
  // 1981; beyond that the subtraction would wrap around.
  const auto movie = [](const Blob& jpeg) {
    const Blob boxes = Box("ZLDA", jpeg) + Box("next", "box");
    return Mov(MakerUserData(Box("ZLTH", boxes + Zeros(2000 - boxes.size())) + FreeBox(9000)));
  };
  const Document file(movie(MovieThumbnail()));
  // The 9000 bytes of free box right behind the list do not help: an image may use the zeros
  // inside its list, but the list itself does not grow.
  EXPECT_EQ(file.Set("/$(THM)", Bytes8(SmallJpeg({}, 2000))), ParseResultTooLarge);
  EXPECT_EQ(file.Set("/$(THM)", Bytes8(SmallJpeg() + "trailing")), ParseResultBadFormat);
  EXPECT_EQ(file.Set("/$(THM)", Short(1)), ParseResultBadValueType);
  Must(file.Set("/$(THM)", Bytes8(SmallJpeg())));
  ExpectSavedAs(file, movie(SmallJpeg()));
  // The root value of an image opened on its own can be handed to the movie as it is.
  Must(file.Set("/$(THM)", Document(MovieThumbnail(900)).GetValue("/")));
  ExpectSavedAs(file, movie(MovieThumbnail(900)));

  // Here the list has plenty of room, so the refusal comes from a limit on the image itself.
  const Document roomy(Mov(MakerUserData(ThumbnailBox(SmallJpeg(), 80000))));
  EXPECT_EQ(roomy.Set("/$(THM)", Bytes8(SmallJpeg({}, 70000))), ParseResultTooLarge);
}

TEST(Thumbnail, ItsListWrittenAnewKeepsWhatFollowsTheMarkThatEndsIt) {
  // Another program's bytes behind the zeros that end the list; removing the meta box makes the
  // whole movie header be written anew.
  const Blob tail = Zeros(8) + "kept by another program" + Zeros(40);
  const Blob thumbnail = Box("ZLTH", Box("ZLDA", MovieThumbnail()) + tail);
  for (const Blob& movie : {Mov(MakerUserData(thumbnail) + Box("meta", Pattern(20)) + FreeBox(16)),
                            Mp4(MakerUuid(thumbnail) + Box("meta", Pattern(20)) + FreeBox(16))}) {
    const Document file(movie);
    Must(file.Set(kModel, Text("Zelno Z2")));
    Must(file.Remove("/moov/meta"));
    Must(file.Save());
    const Document reopened(file.Content());
    // The image box must be followed directly by the old tail, with its leading zeros. Without
    // them the other program's bytes would be read as the next box of the list.
    EXPECT_NE(file.Content().find(Box("ZLDA", file.GetBytes("/$(THM)")) + tail), Blob::npos);
    EXPECT_TRUE(Contains(reopened.Names("/moov"), "mvhd")) << reopened.Names("/moov");
    EXPECT_EQ(reopened.Get(kModel), "Text Zelno Z2");
  }
}

TEST(Thumbnail, ASetImageReadsAsTheSavedBoxWill) {
  // The Exif segment claims all that follows, which only the end of a file would cut short.
  const Blob exif = ExifSegment(BuildTiff({Ifd().Ascii(0x010F, "Acme")}));
  // Offset 4 is the length field of the first segment, behind the two-byte start marker and the
  // two-byte segment marker. 0xFFFF makes the Exif segment claim 65535 bytes, far more than the
  // image has.
  const Blob jpeg = Patched(SmallJpeg(exif), 4, Be16(0xFFFF));
  const Document file(SampleMov());
  Must(file.Set("/$(THM)", Bytes8(jpeg)));
  const std::string names = file.Names("/$(THM)");
  // The unsaved image must already hide the overlong segment, so that a caller sees the same names
  // before and after the save.
  EXPECT_EQ(names.find("app1"), std::string::npos) << names;
  EXPECT_EQ(file.SavedAndReopened().Names("/$(THM)"), names);
}

TEST(Thumbnail, ANewPropertyNeedsTwentyBytesBesideItsValue) {
  for (const std::size_t room : {21U, 22U}) {
    Blob jpeg = MovieThumbnail();
    // The filler goes in front of the last two bytes, where a JPEG has its end marker. It brings
    // the image to 0xFFFF - room bytes, leaving exactly `room` below 65535. A Short takes 2 bytes
    // and its property 20 more, so 22 suffice and 21 do not.
    jpeg.insert(jpeg.size() - 2, Pattern(0xFFFF - room - jpeg.size()));
    const Document file(Mov(MakerUserData(ThumbnailBox(jpeg, 100))));
    EXPECT_EQ(file.Set("/$(IFD)/{ushort=0x4746}", Short(1)),
              room == 22 ? ResultOk : ParseResultTooLarge);
  }
}

TEST(Thumbnail, ExifThatKeepsItsLayoutSettlesOverManySaves) {
  // Records of an unknown type may lead to bytes of their own, so the layout is kept, and each
  // save takes the room that the one before it released, though the movie opens its tree anew.
  const Ifd ifd0 = GrayImage().AsGiven().Raw(0, 0, 1, 0x01020304);
  const Blob jpeg = SmallJpeg(ExifSegment(BuildTiff({ifd0})));
  const Document file(Mov(MakerUserData(ThumbnailBox(jpeg, 4000))));
  // Adding 100 gives every text three digits, so none is contained in another: a bare "text 1"
  // would also be found in "text 10". The length alternates between 68 bytes for even n and 8 for
  // odd n, so a save must cope with both growing and shrinking.
  const auto text = [](int n) {
    return "text " + std::to_string(100 + n) + Blob(n % 2 == 0 ? 60 : 0, '-');
  };
  std::size_t largest_early = 0;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE("save " + std::to_string(n));
    Must(file.Set("/$(IFD)/{ushort=0x013B}", Text(text(n))));
    Must(file.Save());
    const Blob thumbnail = Document(file.Content()).GetBytes("/$(THM)");
    // The first four saves may still enlarge the thumbnail while old and new places take turns.
    // From the fifth on, the check below holds every size to the largest of those four, so a leak
    // of even a few bytes per save would show.
    if (n < 4) largest_early = std::max(largest_early, thumbnail.size());
    EXPECT_LE(thumbnail.size(), largest_early);
    for (int earlier = 0; earlier < n; ++earlier) {
      // Room that was released must also be cleared or overwritten, or an earlier text could still
      // be found in the file.
      EXPECT_FALSE(Contains(file.Content(), text(earlier))) << earlier;
    }
    EXPECT_EQ(Document(file.Content()).Get("/$(IFD)/{ushort=0x013B}"), "Text " + text(n));
  }
}

TEST(Thumbnail, OpensUnderAWrongSizeWhichAnEditCorrects) {
  const Blob jpeg = MovieThumbnail();
  const Blob sound = ThumbnailBox(jpeg, 40);
  for (const std::size_t claimed : {jpeg.size(), jpeg.size() + 10}) {
    // Offset 8 is the size field of the inner box, behind the 8-byte header of the list. A right
    // size would be jpeg.size() + 8, so the first claim is 8 bytes too small and the second 2 too
    // large.
    const Document file(Mov(MakerUserData(Patched(sound, 8, Be32(claimed)))));
    EXPECT_EQ(file.GetBytes("/$(THM)"), jpeg);
    Must(file.Set(kModel, Text("Zelno Z2")));
    ExpectSavedAs(file, Mov(MakerUserData(Patched(sound, sound.find("Z1"), "Z2"))));
  }
}

TEST(Thumbnail, ImagesThatOverrunTheirListsAreNotWalkedOverAndOver) {
  const auto reads_to_open = [](std::size_t count) {
    Blob rest;
    // These comment segments are shared by all the images. Were each image walked in full, the
    // work would grow with the square of `count`.
    for (std::size_t i = 0; i < count; ++i) rest += Segment(0xFFFE, Zeros(5000));
    rest = Box("skip", rest + SmallJpeg().substr(2));
    // Each image starts with a comment that leads to the segments behind all the lists.
    for (std::size_t gap = 8, i = 0; i < count; ++i, gap += 22) {
      // A segment's length counts its own two bytes, so 2 + gap skips `gap` bytes. The list
      // nearest to the segments skips only the 8-byte header of 'skip'; each list put in front of
      // it has 22 more to pass (8 for ZLTH, 8 for ZLDA and 6 for `start`).
      const Blob start = Hex("FFD8 FFFE") + Be16(2 + gap);
      // The size 14 + rest.size() covers the image's own 14 bytes and everything behind them, so
      // each image overruns its list, which holds just those 14.
      rest.insert(0, Box("ZLTH", Be32(14 + rest.size()) + "ZLDA" + start));
    }
    FaultyStream stream(Mov(MakerUserData(rest)));
    const Document file{Ref<CuxStream_i>(&stream)};
    return stream.reads;
  };
  // Ten times as many images and segments would cost about a hundred times the reads if each image
  // walked all segments; work in proportion to the file stays near ten.
  EXPECT_LT(reads_to_open(100), 12 * reads_to_open(10));
}

TEST(MovieXmp, StaysWithinItsBoxAndTheLimit) {
  const Document file(SampleMp4());
  EXPECT_EQ(file.Get(kRating), "Text 3");
  EXPECT_EQ(file.Set("/$(XMP)/dc:source", Text(Blob(2048, 'x'))), ParseResultTooLarge);
  EXPECT_EQ(file.Set("@[2:1],/$(XMP)/dc:source", Text("x")), ParseResultNotCreated);
  // Its list has 64 bytes to spare, and the movie header another 32.
  EXPECT_EQ(file.Set("/$(XMP)", Bytes8(MovieXmpPacket(2048 + 97))), ParseResultTooLarge);
  EXPECT_EQ(file.Remove("/$(XMP)"), ParseResultNotImplemented);
  EXPECT_EQ(file.Flags(), "");
  Must(file.Remove(kRating));
  EXPECT_EQ(file.Flags(), "modified removed");
  EXPECT_EQ(file.SavedAndReopened().Exists(kRating), "false");

  const Document large(Mov(MakerUserData(Box("XMP_", MovieXmpPacket(4000)))));
  EXPECT_EQ(large.Set(kRating, Text("5")), ParseResultTooLarge);
  // The new packet is smaller than the one it would replace, so this refusal is due to the limit
  // on the size and not to the box.
  EXPECT_EQ(large.Set("/$(XMP)", Bytes8(MovieXmpPacket(3000))), ParseResultTooLarge);
}

TEST(MovieXmp, APacketIsPaddedOrPaidFor) {
  // The two boxes together take 8 + size + (3000 - size) = 3008 bytes, so every movie made here
  // has the same length and the rest stays in place.
  const auto movie = [](std::size_t size) {
    return Mov(MakerUserData(Box("XMP_", MovieXmpPacket(size)) + FreeBox(3000 - size)));
  };
  const Document file(movie(1800));
  Must(file.Set(kRating, Text("1")));
  // The shorter packet is padded to the 1800 bytes of the old one, so the box keeps its size. The
  // 2560 bytes below are paid for by the free box, which shrinks from 1200 to 440.
  Must(file.Set("/$(XMP)", Bytes8(MovieXmpPacket(1000))));
  ExpectSavedAs(file, movie(1800));
  Must(file.Set("/$(XMP)", Bytes8(MovieXmpPacket(2560))));
  ExpectSavedAs(file, movie(2560));
}

TEST(MovieOnDisk, AnEditOfAHugeFileTouchesOnlyItsHead) {
  constexpr std::uint64_t kMediaSize = std::uint64_t{5} << 30;
  const Blob head = SampleMp4({.large_media_size = kMediaSize});
  // find() gives the place of the type, 4 bytes behind the start of the box. The result passes 4
  // GiB, so 32-bit offsets could not reach its end.
  const std::uint64_t size = head.find("mdat") - 4 + kMediaSize;
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("huge.mp4", head);
  std::filesystem::resize_file(path, size);
  {
    // The inner scope ends the document's life before the same path is opened again.
    const Document file = Document::OnDisk(path);
    Must(file.Set("/moov/udta/auth/Author", Text("Someone else")));
    ASSERT_EQ(file.Save(), ResultOk);
  }
  EXPECT_EQ(Document::OnDisk(path).Get("/moov/udta/auth/Author"), "Text Someone else");
  EXPECT_EQ(std::filesystem::file_size(path), size);
  // The file was extended without writing its media, so it takes little disk space where sparse
  // files are supported. Copying or filling the media would make du report gigabytes.
  EXPECT_LT(std::stoul(folder.Run("du -k huge.mp4")), 1024U);
}

TEST(MovieOnDisk, ASameSizeEditWritesOnlyWhatChanged) {
  FaultyStream stream(SampleMp4());
  const Document file{Ref<CuxStream_i>(&stream)};
  Must(file.Set("/moov/udta/urat/StarRating", Byte(4)));
  Must(file.Save());
  EXPECT_EQ(stream.bytes_written, 1U);
}

/// What ffmpeg makes, with room in front of the media data.
Blob Encoded(const std::string& format, const std::string& options) {
  return RunTool("ffmpeg -v error -f lavfi -i testsrc=d=0.2:s=64x48 -c:v mpeg4 " + options +
                 " out." + format + " && cat out." + format);
}

Blob MediaDigest(const Blob& movie) {
  // The packets are copied and hashed without decoding, so tags do not matter, but a chunk offset
  // that no longer leads to its media does.
  return RunTool("ffmpeg -v error -i in -c copy -f md5 -", movie);
}
Blob Tags(const Blob& movie) { return RunTool("ffprobe -v error -show_format in", movie); }

/// The maker's brand and `boxes` in an encoded movie, paid for by its top-level 'free' box.
Blob Rebranded(MovieBrand brand, const Blob& boxes) {
  const Blob movie = Encoded(brand == MovieBrand::Mov ? "mov" : "mp4", "-moov_size 20000");
  const std::size_t moov = movie.find("moov") - 4;
  // The header's 8 bytes are skipped and taken off the size, leaving just the children of 'moov'.
  const Blob tracks = movie.substr(moov + 8, NumberAt(movie, moov, 4, Endian::Big) - 8);
  const Blob head = MovieFileType(brand) + Box("moov", boxes + tracks);
  const std::size_t media = movie.find("mdat") - 4;
  // The free box takes up exactly what is left in front of 'mdat', so the media keeps its offset
  // and the absolute chunk offsets in the copied tracks stay valid. The room reserved by
  // -moov_size must exceed the added boxes, or the subtraction would wrap around.
  return head + FreeBox(media - head.size()) + movie.substr(media);
}

/// The boxes that a sample has in front of its 'mvhd'.
Blob BoxesOf(const Blob& sample) {
  const std::size_t start = sample.find("moov") + 4;
  return sample.substr(start, sample.find("mvhd") - 4 - start);
}

TEST(OtherPrograms, SeeTheEditsOfAMov) {
  const Blob movie = Rebranded(MovieBrand::Mov, BoxesOf(SampleMov()));
  const Document file(movie);
  Must(file.Set("/moov/udta/ZLOP/{uint=0x74657374}", Bytes8(Pattern(30))));
  Must(file.Set("/moov/meta/ilst['key:artist']", Text("Someone")));
  Must(file.Remove("/moov/meta/ilst['key:title.main']"));
  Must(file.Save());
  Must(file.Set(kRating, Text("5")));
  Must(file.Set("/$(THM)", Bytes8(SmallJpeg())));
  const Document saved = file.SavedAndReopened();

  EXPECT_EQ(MediaDigest(saved.Content()), MediaDigest(movie));
  const Blob tags = Tags(saved.Content());
  // The title that is still reported does not come from the removed key 'title.main'.
  EXPECT_TRUE(Contains(tags, "TAG:artist=Someone") && Contains(tags, "TAG:title=Title")) << tags;
  EXPECT_TRUE(Contains(RunTool("cp in in.mov && exempi -x in.mov", saved.Content()), "Rating>5<"));
  // P5 is the header of a binary gray image, here 128 by 8 pixels, so an independent decoder
  // accepts the stored thumbnail.
  EXPECT_TRUE(RunTool("djpeg in", saved.GetBytes("/$(THM)")).starts_with("P5\n128 8\n"));
}

TEST(OtherPrograms, SeeTheEditsOfAnMp4) {
  for (const Blob& movie : {Rebranded(MovieBrand::Mp4, BoxesOf(SampleMp4())), SampleMp4()}) {
    const Document file(movie);
    // As a signed 16.16 fixed-point number 0xFFFE8000 is -98304 / 65536 = -1.5, which ffprobe
    // prints as -001.5000.
    Must(file.Set("/moov/udta/loci/Longitude", Long(0xFFFE8000)));
    Must(file.Set("/moov/udta/auth/Author", Text("Abcde Fghijklmn")));
    Must(file.Set("/moov/meta", Bytes8(file.GetBytes("/moov/meta") + FreeBox(29))));
    Must(file.Save());
    EXPECT_EQ(MediaDigest(file.Content()), MediaDigest(movie));
    EXPECT_TRUE(Contains(Tags(file.Content()), "-001.5000"));
  }
}

TEST(OtherPrograms, TheirOwnLayoutsOpenByClassButOfferNothingToEdit) {
  for (const bool fast_start : {false, true}) {
    const Blob movie = Encoded("mp4", fast_start ? "-movflags +faststart" : "");
    EXPECT_EQ(Document::TryOpen(movie), ResultNotSupported);
    const auto root = New<CuxRootBlockParsePrivate_i>(ClassId::Mp4Parser);
    const auto source = MemoryStream(movie);
    Must(root->Open(source.Get(), 0));
    const Document file(root, source);
    // Without faststart ffmpeg writes 'moov' behind the media data, and the listing ends before
    // it. With faststart it comes first and is listed, yet gives no more access, as the calls
    // below show.
    EXPECT_EQ(file.Names("/"), fast_start ? "[0]ftyp [0]moov [0]free" : "[0]ftyp [0]free");
    EXPECT_EQ(file.Get("/moov/udta"), "ParseResultNotFound");
    EXPECT_EQ(file.Set("/moov/udta/urat/StarRating", Byte(1)), ParseResultNotImplemented);
    EXPECT_EQ(file.SavedCopy(), movie);
  }
}

}  // namespace
}  // namespace cux::test
