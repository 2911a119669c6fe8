/*
 * Checks TIFF directories, their image data and maker notes, mainly by running built files through
 * a Document: values are set, copied or removed by path, the file is saved, and answers or exact
 * bytes are compared. Edits that keep every size are expected to be written in place, so the
 * result must equal a file built with the new values; Grow forces the other route. A Document
 * carries its state from one save to the next, so the steps within a test depend on their order. A
 * few tests drive a parser directly on a stream.
 */
#include <gmock/gmock.h>

#include "paths/changes/change_flags.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "tiff/directories/directory_interfaces.h"

namespace cux::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

const std::string kNote = "/ifd/exif/makernote";
const std::string kOffsetSchema = "/ifd/exif/{ushort=0xEA1D}";
const std::string kImage = "/ifd/image";

/// Makes the next save rebuild the file, and move everything behind the first directory.
void Grow(const Tree& file, std::size_t length = 21) {
  // A record takes 12 bytes and the default text does not fit its four-byte value field, so a file
  // without this tag needs more room both in the directory and outside it.
  Must(file.Set("/ifd/{ushort=0x013B}", Text(std::string(length, 'a'))));
}

Blob WithNote(const Ifd& note, const Ifd::NoteForm& form, Endian order = Endian::Little) {
  // The make starts with "Zelno", without which the note would not be opened as a directory.
  return BuildTiff({Ifd().Ascii(0x010F, "Zelno X").Sub(kExifTag, Ifd().MakerNote(note, form))},
                   order);
}

TEST(Directory, ACopyStandsAloneAndOutlivesItsFile) {
  const Blob tiff = BuildTiff({Ifd().Data(1, "12345").Data(2, "123456").Data(3, "1234567")});
  // The Document is a temporary that is gone after this statement, so the copy must hold all it
  // needs.
  const Tree copy = Document(tiff).GetTree("/ifd");
  std::uint64_t size = 0;
  EXPECT_EQ(copy.Parser().GetSize(&size), ResultOk);
  // 6 bytes for the record count and the link, three records of 12, then the values, which thus
  // begin at 42. The 5-byte value is padded by one byte so that the next starts at an even offset;
  // the last, of 7 bytes, gets no padding.
  EXPECT_EQ(size, 6 + 36 + 5 + 1 + 6 + 7);
  EXPECT_EQ(copy.Written().substr(42), "12345" + Zeros(1) + "1234561234567");

  // Without its file, a copy of the Exif directory still knows whose maker note it holds.
  const Tree exif = Document(SampleTiff()).GetTree("/ifd/exif");
  EXPECT_EQ(exif.Names("/makernote"), "{uint=1} {uint=6} {uint=7} {uint=9} {uint=16}");
  EXPECT_EQ(exif.Parser().GetByteOrder(), kLittleEndian);
  ASSERT_EQ(As<Block>(Ref(&exif.Parser()))->SetByteOrder(kBigEndian), ResultOk);
  EXPECT_EQ(exif.Get("/makernote/{ushort=7}"), "Text Firmware Version 1.0");
  EXPECT_EQ(exif.Remove("/interop"), ResultOk);
}

TEST(Directory, OneThatIsCreatedEmptyCanBeFilled) {
  const struct {
    GUID class_id;
    std::uint32_t parser_type;
  } classes[] = {
      {ClassId::MetaBlockParser, 0},       {ClassId::ExifBlockParser, 4115},
      {ClassId::GPSBlockParser, 4116},     {ClassId::MakerNoteBlockParser, 4117},
      {ClassId::IFDBlockParser, 4118},     {ClassId::IFDBlockParserZR2, 4119},
      {ClassId::InteropBlockParser, 4125}, {ClassId::IFDBlockParserTiffRaw, 4120},
  };
  for (const auto& c : classes) {
    const Tree directory(New<CuxBaseBlockParse_i>(c.class_id));
    EXPECT_EQ(directory.Parser().GetParserType(), c.parser_type);
    // An empty directory is a record count of two bytes and a link of four, all zero.
    EXPECT_EQ(directory.Written(), Zeros(6));
    ASSERT_EQ(directory.Set("/{ushort=2}", Short(7)), ResultOk);
    // One little-endian record: the tag 2, the type 3 for Short, the count 1 and the value 7
    // filled up to four bytes. The link 0 follows.
    EXPECT_EQ(directory.Written(), Hex("0100  0200 0300 01000000 07000000  00000000"));
  }
}

// A foreign note that is copied to another file gets the offset schema beside it there. Getting
// the directory must neither add that tag to the source file nor mark the file as modified.
TEST(Directory, ReadingACopyChangesNothing) {
  const Document file(BuildTiff({GrayImage().Sub(kExifTag, Ifd().Data(kMakerNoteTag, "foreign"))}));
  EXPECT_EQ(file.Get("/ifd"), "Object");
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Exists(kOffsetSchema), "false");
}

TEST(Directory, SubDirectoriesAreCreatedCopiedAcrossByteOrdersAndRemoved) {
  const Document source(SampleTiff(Endian::Big));
  // The make has to be in the target file, or the copied maker note would not open as a directory
  // when the saved file is read.
  const Document file(BuildTiff({GrayImage().Ascii(0x010F, "Zelno")}));
  ASSERT_EQ(file.Set("/ifd/gps/{ushort=1}", Text("S")), ResultOk);
  ASSERT_EQ(file.Set("/ifd/exif", source.GetValue("/ifd/exif")), ResultOk);
  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.Get("/ifd/gps/{ushort=1}"), "Text S");
  EXPECT_EQ(saved.Get("/ifd/exif/{ushort=0x829A}"), "Rational 1/250");
  EXPECT_EQ(saved.Get("/ifd/exif/interop/{ushort=1}"), "Text R98");
  EXPECT_EQ(saved.Get(kNote + "/{ushort=1}"), "Short[6,2,3]");

  ASSERT_EQ(file.Remove("/ifd/exif"), ResultOk);
  // This Set does not bring the removed directory back, so the names below end in gps and image
  // with no exif between them.
  EXPECT_EQ(file.Set("@[2:1],/ifd/exif/{ushort=1}", Short(1)), ParseResultNotCreated);
  EXPECT_THAT(file.SavedAndReopened().Names("/ifd"), EndsWith("{uint=279} gps image"));
}

TEST(Directory, CyclesAndDeepNestingAreRefusedAndKeptAsTheyLie) {
  const auto cycle_to = [](std::uint32_t offset) {
    return BuildTiff(
        {Ifd().Sub(kExifTag, Ifd().Sub(kInteropTag, Ifd().Longs(kExifTag, {offset})))});
  };
  // The value of the offset does not change the layout, so a first build with 0 tells where the
  // Exif directory lies. The cycles then lead from the interop directory back to there, or to IFD0
  // at 8.
  const std::uint32_t exif = IfdView(cycle_to(0)).Sub(kExifTag).Offset();
  Ifd deep = Ifd().Shorts(1, {1});
  // IFD0 ends up with nine GPS directories below it, each inside the one before, which is deeper
  // than LoadAll accepts.
  for (int level = 0; level < 9; ++level) deep = Ifd().Sub(kGpsTag, deep);

  // A save that keeps the layout leaves a directory that cannot be read where it lies.
  for (const Blob& tiff : {cycle_to(exif), cycle_to(8), BuildTiff({deep})}) {
    const Document file(tiff);
    EXPECT_EQ(file.Root().LoadAll(), ParseResultBadFormat);
    Grow(file);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob saved = file.Content();
    const std::size_t behind_ifd0 = 8 + IfdView(tiff).Size();
    // IFD0 starts at 8 and gains a record, so its own bytes are left out. All that followed it
    // must keep both its bytes and its offsets, since the offsets inside an unreadable directory
    // cannot be adjusted.
    EXPECT_EQ(saved.substr(behind_ifd0, tiff.size() - behind_ifd0), tiff.substr(behind_ifd0));
    EXPECT_EQ(Document(saved).Root().LoadAll(), ParseResultBadFormat);
  }
}

TEST(Directory, TheLengthGivenToInitBoundsOnlyTheRecords) {
  const auto source = MemoryStream(BuildTiff({Ifd().Ascii(1, "behind the records")}));
  const auto directory = New<Block>(ClassId::MetaBlockParser);
  Must(source->SetPosition(8));
  EXPECT_EQ(directory->Init(source.Get(), kLittleEndian, 0, 15), ParseResultBadFormat);
  // Init reads from the stream's current position, so the position is set again before the second
  // try.
  Must(source->SetPosition(8));
  // 16 bytes from 8 on end at 24, while the text lies behind the link, from 26 on. That it is
  // still read shows that values may lie outside the given length.
  ASSERT_EQ(directory->Init(source.Get(), kLittleEndian, 0, 16), ResultOk);
  EXPECT_EQ(Tree(directory).Get("/{ushort=1}"), "Text behind the records");
}

TEST(Directory, PagesThatShareTheirDataCannotMultiplyIt) {
  constexpr std::uint32_t kSize = 60000;
  // Read as a directory, these bytes announce 4999 records, and 2 + 4999 * 12 + 4 = 59994 bytes
  // fit into the 60000. The cases refer to the same bytes at offset 8 as a plain value, as a GPS
  // directory and as 15000 strip offsets.
  const Blob shared = Le16(4999) + Zeros(kSize - 2);
  const struct {
    Ifd page;
    Result result;
  } cases[] = {
      {Ifd().Raw(0xC000, kUndefinedField, kSize, 8), ResultOk},
      {Ifd().Longs(kGpsTag, {8}), ParseResultBadFormat},
      {Ifd().Raw(0x0111, kLongField, kSize / 4, 8).Longs(0x0117, {1}), ParseResultBadFormat},
  };
  for (const auto& c : cases) {
    FaultyStream stream(BuildTiff(std::vector(500, c.page), Endian::Little, {.lead = shared}));
    const Document file{Ref<CuxStream_i>(&stream)};
    EXPECT_EQ(file.Root().LoadAll(), c.result);
    // Reading the shared bytes again for each of the 500 pages would take 30,000,000 bytes; the
    // limit here is 6,000,000.
    EXPECT_LT(stream.bytes_read, 100 * kSize);
  }
}

TEST(Directory, AVeryLongChainIsWalkedWithoutRecursion) {
  constexpr std::uint32_t kPages = 50000;
  Blob tiff = "II" + Le16(42) + Le32(8);
  for (std::uint32_t page = 1; page <= kPages; ++page) {
    // Each page is an empty directory of 6 bytes. Counted from 1, page 2 lies at 14, which is the
    // link 8 + 6 * 1 that page 1 holds; the last page links to 0 and ends the chain.
    tiff += Le16(0) + Le32(page < kPages ? 8 + 6 * page : 0);
  }
  const Document file(tiff);
  Grow(file);
  EXPECT_EQ(file.SavedAndReopened().Exists("/[49999]ifd"), "true");
  // The file's final four bytes are the last link. It now leads back to 608, the page with the
  // index 100, and such a loop must be refused on opening instead of being followed forever.
  EXPECT_EQ(Document::TryOpen(Patched(tiff, tiff.size() - 4, Le32(8 + 6 * 100))),
            ParseResultBadFormat);
}

TEST(Directory, LinksEndWithTheExifData) {
  // A directory has room for its link even when that is 0, so this size also holds for the file
  // built with a link. That link points two bytes behind the Exif data, into what follows in the
  // JPEG.
  const auto size = static_cast<std::uint32_t>(BuildTiff({Ifd().Shorts(1, {1})}).size());
  const Document file(
      SmallJpeg(ExifSegment(BuildTiff({Ifd().Shorts(1, {1}).Link(size + 2)})), 999));
  EXPECT_EQ(file.Exists("/app1/[1]ifd"), "false");
  ASSERT_EQ(file.Set("/app1/ifd/{ushort=2}", Short(2)), ResultOk);
  // The first six bytes of the payload identify it as Exif, and offsets count from behind them.
  // The edit has the directory written again, and the link that led out of the data becomes 0.
  EXPECT_EQ(IfdView(HeaderSegments(file.SavedCopy())[0].payload.substr(6)).Link(), 0U);
}

TEST(Directory, AChangeOfByteOrderInPlaceConvertsEveryRecord) {
  Ifd page = WithCameraTags(GrayImage());
  page.Data(0x9C9B, "UTF-8 text", kUtf8Field).AsGiven().Shorts(0x0100, {1, 2, 3});
  const std::vector<Ifd> chain = {page, GrayImage(2)};
  const Document file(BuildTiff(chain, Endian::Little));
  ASSERT_EQ(file.Root().SetByteOrder(kBigEndian), ResultOk);
  // The value reads the same after the change of order and before any save.
  EXPECT_EQ(file.Get("/ifd/exif/{ushort=0x8827}"), "Short 200");
  ASSERT_EQ(file.Save(), ResultOk);
  // A file built in the other order has each value at the same offset. Equality therefore shows
  // that the records of both pages and their sub-directories were converted and that nothing
  // moved.
  EXPECT_EQ(file.Content(), BuildTiff(chain, Endian::Big));
  EXPECT_EQ(file.Get("/ifd/gps/{ushort=2}[2]"), "Rational 1234/100");
}

TEST(Directory, AValueThatRunsIntoThePixelsIsNotChangedWhereItLies) {
  const auto with_value_at = [](std::uint32_t offset) {
    return BuildTiff({GrayImage().Raw(0xC000, kShortField, 8, offset)});
  };
  // The offset has no influence on the layout, so a build with 8 tells where the second strip
  // lies. Placed there, the 8 Shorts cover the first 16 bytes of that strip.
  const auto pixels = static_cast<std::uint32_t>(IfdView(with_value_at(8)).Numbers(0x0111)[1]);
  const Document converted(with_value_at(pixels));
  ASSERT_EQ(converted.Root().SetByteOrder(kBigEndian), ResultOk);
  // Swapping the Shorts where they lie would exchange neighbouring pixels, so the image must read
  // as before.
  EXPECT_EQ(converted.SavedAndReopened().GetBytes(kImage), Pattern(256));
  const Document edited(with_value_at(pixels));
  // Written in place, this element would set two pixels of the second strip to 0.
  ASSERT_EQ(edited.Set("/ifd/{ushort=0xC000}[1]", Short(0)), ResultOk);
  EXPECT_EQ(edited.SavedAndReopened().GetBytes(kImage), Pattern(256));
}

TEST(Directory, DataThatCannotFollowRefusesAChangeOfByteOrder) {
  // A maker note of another make, or one of the maker's that does not parse, keeps its order.
  const Ifd note = Ifd().Data(kMakerNoteTag, Pattern(33));
  // Samples of 16 bits would have to be swapped within the pixels, and tag 330 leads to further
  // directories. The last two pages hold the same unreadable note, once without a make and once
  // with the maker's.
  const Ifd pages[] = {GrayImage().Shorts(0x0102, {16}), GrayImage().Longs(330, {8}),
                       GrayImage().Sub(kExifTag, note),
                       GrayImage().Ascii(0x010F, "Zelno").Sub(kExifTag, note)};
  for (const Ifd& page : pages) {
    // The page that refuses comes second, behind one that could be converted. The refusal must
    // leave the first page alone too, which the empty flags confirm. Asking for the order the file
    // already has needs no conversion and succeeds.
    const Document file(BuildTiff({GrayImage(), page}));
    EXPECT_EQ(file.Root().SetByteOrder(kBigEndian), ParseResultNotImplemented);
    EXPECT_EQ(file.Root().SetByteOrder(kLittleEndian), ResultOk);
    EXPECT_EQ(file.Flags(), "");
  }
}

TEST(ImageData, StripsReadAsOneRunOfBytes) {
  const Document file(BuildTiff({Ifd().Strips({"abc", "de"}, kShortField)}));
  EXPECT_EQ(file.Names("/ifd"), "{uint=273} {uint=279} image");
  EXPECT_EQ(file.GetBytes(kImage), "abcde");
  // Indexes count through the joined strips: 4 is the "e" that ends the second strip, and 0 the
  // "a" that opens the first.
  EXPECT_EQ(file.GetBytes(kImage + "[4][0]"), "ea");
  EXPECT_EQ(file.Get(kImage + "[5]"), "ParseResultOutOfRange");
  EXPECT_EQ(file.Exists(kImage + "[4]"), "true");
  EXPECT_EQ(file.Exists(kImage + "[5]"), "false");
  EXPECT_EQ(file.Exists(kImage + "/app1"), "false");
  EXPECT_EQ(file.Names(kImage), "ParseResultNotImplemented");
  EXPECT_EQ(file.Remove(kImage + "[0]"), ParseResultOutOfRange);
}

TEST(ImageData, WhatCannotBeMovedStaysWhereItIs) {
  // Each page holds something that a save cannot carry to a new place, such as fewer byte counts
  // than strips, no counts at all, counts of 0, or offsets beyond the end of the file. The save
  // has to work around it, or fail when a strip or tile claims nearly 2 GB behind its offset.
  const struct {
    Ifd page;
    Result result;
  } cases[] = {
      {GrayImage().Longs(0x0117, {64}), ResultOk},
      // Nothing new may go where the last strip or tile would lie in full, compressed or not: a
      // reader that takes it by its count would read it as picture.
      {GrayImage().Shorts(0x0103, {5}).Longs(0x0117, {64, 64, 64, 0x7FFFFFFF}),
       ParseResultTooLarge},
      {GrayImage().Longs(0x0117, {64, 64, 64, 0x7FFFFFFF}), ParseResultTooLarge},
      {GrayImage()
           .Without(0x0111)
           .Without(0x0117)
           .Shorts(0x0142, {16})
           .Shorts(0x0143, {16})
           .Tiles({Pattern(256)})
           .Longs(0x0145, {0x7FFFFFFF}),
       ParseResultTooLarge},
      {GrayImage().Without(0x0117), ResultOk},
      {GrayImage().Longs(0x0117, {0, 0, 0, 0}), ResultOk},
      {GrayImage().Longs(519, {300}), ResultOk},
      {GrayImage().Sub(kGpsTag, Ifd().Sub(7, Ifd(), kIfdField)), ResultOk},
      {GrayImage().Longs(330, {0}).Raw(7, kIfdField, 1, 1 << 20), ResultOk},
      // A value beyond the data stays with its record; nothing new comes near where it leads.
      {GrayImage().Sub(kGpsTag, Ifd().Longs(1, {1}).Raw(2, kLongField, 2, 1 << 20)), ResultOk},
  };
  for (const auto& c : cases) {
    const Blob original = BuildTiff({c.page});
    const Document file(original);
    // IFD0 gains a record and no longer fits its old place, while the data it leads to has to stay
    // put.
    Grow(file);
    EXPECT_EQ(file.Save(), c.result);
    const Blob saved = file.Content();
    // A refused save must not have written anything.
    if (Failed(c.result)) {
      EXPECT_EQ(saved, original);
      continue;
    }
    // Only the range of the old IFD0 is named as one that may differ; the rest of the original is
    // expected at its old offsets.
    const IfdView ifd0(original);
    EXPECT_EQ(saved.substr(0, original.size()),
              KeptBytes(original, saved, {{ifd0.Offset(), ifd0.Size()}}));
  }
}

TEST(ImageData, EveryPairOfTagsIsCarriedThroughRebuilds) {
  const Blob jpeg = SmallJpeg();
  const Ifd page = Ifd().Strips({jpeg, jpeg + "x"}, kShortField).Thumbnail(SmallJpeg({}, 9, 2));
  const Document file(BuildTiff({Ifd(page).Tiles({"tile", "s"})}, Endian::Big));
  // The strip tags start out as Shorts, which hold offsets up to 65535. A text of 70000 letters
  // makes the file larger than that, so the second round also covers offsets that need a wider
  // field.
  for (const std::size_t length : {21, 70000}) {
    Grow(file, length);
    std::uint64_t size = 0;
    // The size is asked for before the save and must be exactly what the save then writes.
    ASSERT_EQ(file.Root().GetSize(&size), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const IfdView saved(file.Content());
    EXPECT_EQ(file.Content().size(), size);
    EXPECT_EQ(saved.Image(), jpeg + jpeg + "x");
    EXPECT_EQ(saved.Image(0x0201, 0x0202), SmallJpeg({}, 9, 2));
    EXPECT_EQ(saved.Image(0x0144, 0x0145), "tiles");
    EXPECT_EQ(file.GetBytes(kImage), saved.Image());
  }
}

TEST(ImageData, AThumbnailThatTheDataCutsShortIsWhatTheDataHolds) {
  // As some camcorders write it: the length counts one byte more than the Exif data holds.
  const Blob thumbnail = SmallJpeg({}, 9, 2);
  Blob tiff = BuildTiff({Ifd().Ascii(0x013B, "artist"), Ifd().Thumbnail(thumbnail)});
  const Blob length = Le16(0x0202) + Le16(kLongField) + Le32(1);
  // Finds the whole record of tag 0x0202, a Long with the count 1, up to and including its value.
  // Searching for the length alone could hit other bytes.
  const std::size_t at = tiff.find(length + Le32(thumbnail.size()));
  ASSERT_NE(at, Blob::npos);
  tiff.replace(at + length.size(), 4, Le32(thumbnail.size() + 1));
  const struct {
    const char* root;
    Blob file;
    std::size_t artist;
    bool trailer;
  } cases[] = {
      // Laid out anew inside a JPEG, with the layout kept, in place but for a trailer, in place.
      {"/app1", SmallJpeg(ExifSegment(tiff)), 40, false},
      {"", tiff, 40, false},
      {"", tiff, 6, true},
      {"", tiff, 6, false},
  };
  for (const auto& c : cases) {
    // The index of the case, since the cases have no names.
    SCOPED_TRACE(&c - cases);
    const std::string thumb = std::string(c.root) + "/[1]ifd/image";
    const Document file(c.file);
    EXPECT_EQ(file.GetBytes(thumb), thumbnail);
    // "artist" has 6 letters, so 6 new ones fit where the old text lies, while 40 need more room.
    ASSERT_EQ(
        file.Set(std::string(c.root) + "/ifd/{ushort=0x013B}", Text(std::string(c.artist, 'a'))),
        ResultOk);
    if (c.trailer) {
      // Puts new data behind the TIFF data, and with it behind the thumbnail that claims one byte
      // too many.
      ASSERT_EQ(file.Set("/optionaldata/{uint=3}", Bytes8("new")), ResultOk);
    }
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob saved = file.Content();
    EXPECT_EQ(Document(saved).GetBytes(thumb), thumbnail);
    const IfdView ifd1 =
        IfdView(c.root[0] ? HeaderSegments(saved).at(0).payload.substr(6) : saved).Next();
    const bool grew = saved.size() != c.file.size();
    // A save that changes the file's size corrects the length, because the surplus byte could now
    // be one of the data that follows. A save fully in place leaves the record as it was.
    EXPECT_THAT(ifd1.Numbers(0x0202), ElementsAre(thumbnail.size() + (grew ? 0 : 1)));
  }
}

TEST(ImageData, NewDataIsCutIntoRows) {
  const struct {
    Ifd page;
    // Ten bytes are cut by the size of a row. A width of 4 with 8 bits gives rows of 4 bytes, and
    // a width of 1 with three samples of 16 bits gives 6. Without 0x0102 a pixel counts as 3
    // bytes, so a width of 3 gives 9; without a width, all ten bytes form one strip.
    Ifd::Numbers byte_counts;
  } cases[] = {
      {Ifd().Shorts(0x0100, {4}).Shorts(0x0102, {8}), {4, 4, 2}},
      {Ifd().Longs(0x0100, {1}).Shorts(0x0102, {16, 16, 16}), {6, 4}},
      {Ifd().Shorts(0x0100, {3}).Thumbnail(SmallJpeg()), {9, 1}},
      {Ifd().Longs(0x0116, {99}), {10}},
  };
  for (const auto& c : cases) {
    const Document file(BuildTiff({c.page}));
    // The wrong type is refused first, and the Set that follows works as if it had not been tried.
    EXPECT_EQ(file.Set(kImage, Short(1)), ParseResultBadValueType);
    ASSERT_EQ(file.Set(kImage, Bytes8("0123456789")), ResultOk);
    // The page that had a JPEG thumbnail loses its tags, since strips have taken its place.
    EXPECT_EQ(file.Exists("/ifd/{ushort=0x0201}"), "false");
    const IfdView saved(file.SavedCopy());
    EXPECT_EQ(saved.Image(), "0123456789");
    EXPECT_EQ(saved.Numbers(0x0117), c.byte_counts);
    // Each strip is one row, even on the page that came with 99 rows per strip.
    EXPECT_THAT(saved.Numbers(0x0116), ElementsAre(1));
  }
}

TEST(ImageData, DataOfTheSameLayoutIsWrittenInPlace) {
  // A width of 1 without 0x0102 makes rows of 3 bytes. Six new bytes are thus cut into two strips
  // of 3, just like the old ones, and no tag needs to change.
  const Ifd page = Ifd().Shorts(0x0100, {1}).Shorts(0x0116, {1});
  const Document file(BuildTiff({Ifd(page).Strips({"abc", "def"})}));
  ASSERT_EQ(file.Set(kImage, Bytes8("uvwxyz")), ResultOk);
  EXPECT_EQ(file.Flags(), "modified");
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content(), BuildTiff({Ifd(page).Strips({"uvw", "xyz"})}));
}

TEST(ImageData, AStripOfTwoPagesIsNotOverwritten) {
  // Both pages point to the four bytes at offset 8. The new data has the same size and would fit
  // there, but writing it in place would change the other page as well.
  const Ifd page = Ifd().Shorts(0x0116, {1}).Longs(0x0111, {8}).Longs(0x0117, {4});
  const Document file(BuildTiff({page, page}, Endian::Little, {.lead = "same"}));
  ASSERT_EQ(file.Set(kImage, Bytes8("mine")), ResultOk);
  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.GetBytes(kImage), "mine");
  EXPECT_EQ(saved.GetBytes("/[1]ifd/image"), "same");
}

TEST(ImageData, AnUnreadableTagFailsTheSetBeforeTheImageChanges) {
  for (const std::uint16_t tag : std::vector<std::uint16_t>{0x0116, 0x0202}) {
    // 1000 Longs from offset 8 on are 4000 bytes, more than the file holds, so the tag cannot be
    // read.
    const Blob original = BuildTiff({GrayImage().Raw(tag, kLongField, 1000, 8)});
    const Document file(original);
    EXPECT_EQ(file.Set(kImage, Bytes8("new pixels")), ParseResultBadData);
    EXPECT_EQ(file.GetBytes(kImage), Pattern(256));
    // The failed Set leaves no change behind that a later save would write.
    EXPECT_EQ(file.SavedCopy(), original);
  }
}

TEST(ImageData, ARemovedImageTakesItsTagsAlong) {
  const Blob original = BuildTiff({Ifd().Shorts(1, {1}).Strips({Pattern(40)})});
  const Document file(original);
  ASSERT_EQ(file.Remove(kImage), ResultOk);
  EXPECT_EQ(file.Set(kImage + "/app0", Short(1)), ParseResultNotImplemented);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Names("/ifd"), "{uint=1}");
  // The pixels must be gone from the file, not just the tags that led to them.
  EXPECT_EQ(file.Content().find(Pattern(40)), Blob::npos);
  EXPECT_EQ(IfdView(file.Content()).Tags(), std::vector<std::uint16_t>{1});
}

TEST(ImageData, AJpegStreamIsSetAndEditedThroughItsOwnRoot) {
  const std::string artist = kImage + "/app1/ifd/{ushort=0x013B}";
  const auto jpeg = [](const char* name) {
    return SmallJpeg(ExifSegment(BuildTiff({Ifd().Ascii(0x013B, name)})));
  };
  const Document file(BuildTiff({GrayImage()}));
  // Bytes that form a JPEG stream are not cut into strips: the names below show the tags 513 and
  // 514 in place of 273 and 279.
  ASSERT_EQ(file.Set(kImage, Bytes8(jpeg("Ann A"))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_THAT(file.Names("/ifd"), EndsWith("{uint=277} {uint=513} {uint=514} image"));

  // Just as long as "Ann A", so the edit inside the nested JPEG fits where the old name lies, and
  // the page's image is the same stream with the other name.
  ASSERT_EQ(file.Set(artist, Text("Bob B")), ResultOk);
  EXPECT_EQ(file.Flags(), "modified");
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(IfdView(file.Content()).Image(0x0201, 0x0202), jpeg("Bob B"));

  // This name makes the nested stream longer, so the file around it has to make room for it.
  ASSERT_EQ(file.Set(artist, Text("A much longer name")), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(artist), "Text A much longer name");
  // Editing the metadata must leave the compressed picture as it was.
  EXPECT_EQ(FromScanOn(file.GetBytes(kImage)), FromScanOn(jpeg("")));
}

TEST(ImageData, ASetJpegStreamReadsAsItWillInTheFile) {
  // The Exif segment claims all that follows, which only the end of a file would cut short.
  const Blob exif = ExifSegment(BuildTiff({Ifd().Ascii(0x013B, "Ann A")}));
  const Document file(BuildTiff({GrayImage()}));
  // The start marker and the segment's own marker take two bytes each, so offset 4 is the
  // segment's length. 0xFFFF reaches far beyond the stream.
  ASSERT_EQ(file.Set(kImage, Bytes8(Patched(SmallJpeg(exif), 4, Be16(0xFFFF)))), ResultOk);
  // The answer must be the same before the save, when the stream is still on its own, as after it,
  // when the file's end decides.
  EXPECT_EQ(file.Names(kImage), "[0]soi");
  EXPECT_EQ(file.SavedAndReopened().Names(kImage), "[0]soi");
}

TEST(ImageData, JpegStreamsNestOnlySoDeep) {
  Blob tiff = BuildTiff({Ifd().Shorts(1, {1})});
  std::string path = "/ifd";
  for (int depth = 1; depth <= 9; ++depth) {
    // Each round wraps the file so far into the Exif data of a thumbnail, so the innermost tag
    // moves one level further down and the path grows by one step.
    tiff = BuildTiff({Ifd().Thumbnail(SmallJpeg(ExifSegment(tiff)))});
    path += "/image/app1/ifd";
    // Eight nested streams can be read; the ninth is refused, which bounds the recursion on
    // crafted depth.
    EXPECT_EQ(Document(tiff).Get(path + "/{ushort=1}"),
              depth <= 8 ? "Short 1" : "ParseResultBadFormat");
  }
}

TEST(MakerNote, OnlyTheMakersNoteIsADirectory) {
  for (const char* make : {"Zelno", "Zelno Inc.", "zelno", "Zeln"}) {
    for (const FieldType type : {kAsciiField, kUtf8Field}) {
      // Data stores the bytes as given, so the terminating zero is added by hand. Both text types
      // must be accepted as a make.
      const Document file(BuildTiff({WithCameraTags().Data(0x010F, make + Zeros(1), type)}));
      Grow(file);
      // The make has to begin with "Zelno" in this spelling: "Zelno Inc." counts, while "zelno"
      // and the shorter "Zeln" do not.
      EXPECT_EQ(file.SavedAndReopened().Exists(kNote + "/{ushort=0x10}") == "true",
                std::string_view(make).starts_with("Zelno"));
    }
  }
}

TEST(MakerNote, FollowsAMakeThatASaveWroteWhereTheOldOneLay) {
  // Each save writes the new make over the old one, of the same size; the note follows what the
  // file holds after it, whatever was asked of the make before.
  const Document file(BuildTiff({WithCameraTags()}));
  // Asks the open document again each time, so an answer remembered from before a save would show.
  const auto note_opens = [&] { return file.Exists(kNote + "/{ushort=0x10}") == "true"; };
  ASSERT_TRUE(note_opens());
  for (const std::string_view make : {"Other", "Zelno", "Other"}) {
    ASSERT_EQ(file.Set("/ifd/{ushort=0x010F}", Text(make)), ResultOk);
    // The makes have five letters each. A size that stays the same tells that the save went in
    // place and did not rebuild the file, which would test another route.
    const std::size_t size = file.Content().size();
    ASSERT_EQ(file.Save(), ResultOk);
    ASSERT_EQ(file.Content().size(), size);
    EXPECT_EQ(note_opens(), make == "Zelno") << make;
  }
}

TEST(MakerNote, AForeignNoteStaysAndTheOffsetSchemaAddsUpItsMoves) {
  const Blob note = Pattern(33);
  const Blob original = BuildTiff({Ifd().Sub(kExifTag, Ifd().Data(kMakerNoteTag, note))});
  const auto offset_in = [](const Blob& tiff) {
    return std::int64_t{IfdView(tiff).Sub(kExifTag).ValueOffset(kMakerNoteTag)};
  };
  const Document file(original);
  for (const std::size_t length : {21, 300}) {
    // The rebuild moves other data but leaves the foreign note at its offset, because offsets
    // inside it cannot be recognized and adjusted. No offset schema is needed as long as the Exif
    // directory is not written anew.
    Grow(file, length);
    const Blob copy = file.SavedCopy();
    const Document saved = file.SavedAndReopened();
    // Saving to a copy and saving over the source must give the same bytes.
    EXPECT_EQ(file.Content(), copy);
    EXPECT_EQ(saved.GetBytes(kNote), note);
    EXPECT_EQ(offset_in(copy), offset_in(original));
    EXPECT_EQ(saved.Get(kOffsetSchema), "ParseResultNotFound");
  }
  // An edit of the Exif directory writes it anew, and the tag tells that the note has not moved.
  ASSERT_EQ(file.Set("/ifd/exif/{ushort=0x9000}", Bytes8("0231")), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(kOffsetSchema), "SLong 0");
  EXPECT_EQ(offset_in(file.Content()), offset_in(original));

  const Document other(BuildTiff({GrayImage()}));
  // The copied directory takes the foreign note along into a file where it comes to lie at another
  // offset.
  ASSERT_EQ(other.Set("/ifd/exif", file.GetValue("/ifd/exif")), ResultOk);
  ASSERT_EQ(other.Save(), ResultOk);
  EXPECT_EQ(other.Get(kOffsetSchema),
            "SLong " + std::to_string(offset_in(original) - offset_in(other.Content())));
}

TEST(MakerNote, IsFoundInAnyFormAndRewrittenWithAFooterOnlyWhenItChanges) {
  // The forms differ in whether a footer exists, in the note's own byte order, and in how far the
  // note has been moved from where its offsets count. In each of them the same five tags must be
  // found.
  const Ifd::NoteForm forms[] = {
      {.footer = false},
      {.footer = false, .order = Endian::Big},
      {.footer = true, .order = Endian::Big, .moved_by = 44},
      {.footer = true, .moved_by = -20},
  };
  for (const Ifd::NoteForm& form : forms) {
    // The record of zeros at the end is no tag: it is missing from the names below, and from the
    // tags once the note is written anew.
    const Blob original = WithNote(OwnNote().Raw(0, 0, 0, 0), form);
    const Document file(original);
    EXPECT_EQ(file.Names(kNote), "{uint=1} {uint=6} {uint=7} {uint=9} {uint=16}");
    EXPECT_EQ(file.GetTree(kNote).Get("/{ushort=7}"), "Text Firmware Version 1.0");
    Grow(file);
    EXPECT_EQ(file.SavedAndReopened().Get(kNote + "/{ushort=1}"), "Short[6,2,3]");
    // Growing the file around an unchanged note must not alter one byte of it, so no footer is
    // added and its byte order stays.
    EXPECT_EQ(IfdView(file.Content()).Sub(kExifTag).Value(kMakerNoteTag),
              IfdView(original).Sub(kExifTag).Value(kMakerNoteTag));

    ASSERT_EQ(file.Set(kNote + "/{ushort=9}", Text("A longer owner name")), ResultOk);
    std::uint64_t size = 0;
    // The note gains a longer text, and the size foretold must already count all that the rewrite
    // adds.
    ASSERT_EQ(file.Root().GetSize(&size), ResultOk);
    EXPECT_EQ(file.SavedAndReopened().Get(kNote + "/{ushort=1}"), "Short[6,2,3]");
    EXPECT_EQ(file.Content().size(), size);
    const IfdView exif = IfdView(file.Content()).Sub(kExifTag);
    // The rewritten note needs no offset schema beside it, as its footer records where it lies.
    EXPECT_THAT(exif.Tags(), ElementsAre(kMakerNoteTag));
    EXPECT_THAT(exif.Sub(kMakerNoteTag).Tags(), ElementsAre(1, 6, 7, 9, 0x10));
    // The footer has the form of a TIFF header: byte order, 42 and an offset, here the note's own
    // place in the file. It is "II" for the big-endian notes as well, since a rewritten note takes
    // the order of the file.
    EXPECT_THAT(exif.Value(kMakerNoteTag),
                EndsWith("II" + Le16(42) + Le32(exif.ValueOffset(kMakerNoteTag))));
  }
}

TEST(MakerNote, AMovedNoteIsEditedAndConvertedInPlace) {
  const Document file(WithNote(OwnNote(), {.moved_by = 44}));
  ASSERT_EQ(file.Set(kNote + "/{ushort=1}[2]", Short(8)), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  // The edit goes to where the value really lies, while the stored offsets keep being off by 44.
  // Correcting them would change bytes that the edit has no business with.
  EXPECT_EQ(file.Content(), WithNote(OwnNote().Shorts(1, {6, 2, 8}), {.moved_by = 44}));

  ASSERT_EQ(file.Set(kNote + "/{ushort=1}[2]", Short(9)), ResultOk);
  ASSERT_EQ(file.Root().SetByteOrder(kBigEndian), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  // Changing the byte order touches every record, so the offsets are put right on the way and the
  // result equals a note that was never moved.
  EXPECT_EQ(file.Content(), WithNote(OwnNote().Shorts(1, {6, 2, 9}), {}, Endian::Big));
}

/// A camera's file whose note lies `moved_by` bytes behind where its offsets say, with the offset
/// schema `schema`. A footer, when there is one, records the offset 0: the note was a copy that
/// stood alone, and only the schema tells how far its offsets are off.
Blob WithSchemaNote(const Ifd& note, bool footer, std::int32_t moved_by, std::int32_t schema,
                    std::string_view model = "Zelno Z1") {
  Ifd exif;
  exif.MakerNote(note, {.footer = footer, .moved_by = moved_by, .recorded = 0});
  exif.Values(0xEA1D, kSLongField, {schema});
  return BuildTiff({Ifd().Ascii(0x010F, "Zelno").Ascii(0x0110, model).Sub(kExifTag, exif)});
}

TEST(MakerNote, TheOffsetSchemaCorrectsANoteWhoseFooterRecordsNoOffset) {
  struct Case {
    const char* name;
    bool footer;
    std::int32_t schema;
  };
  // Without a footer the offsets are taken as they stand, whatever the schema says.
  const Case cases[] = {
      {"moved on", true, 20}, {"moved back", true, -20}, {"no footer", false, 20}};
  const std::string kFirmware = kNote + "/{ushort=7}";
  for (const auto& [name, footer, schema] : cases) {
    SCOPED_TRACE(name);
    // Without a footer the note is built unmoved although the schema says 20, so a reader that
    // applied the schema anyway would miss the values.
    const std::int32_t shift = footer ? schema : 0;
    const auto build = [&](const Ifd& note, std::string_view model) {
      return WithSchemaNote(note, footer, shift, schema, model);
    };
    const Blob original = build(OwnNote(), "Zelno Z1");
    const IfdView note = IfdView(original).Sub(kExifTag).Sub(kMakerNoteTag);
    // Makes sure that the builder did place the text `shift` bytes from where its record points:
    // 20 letters and the terminating zero.
    ASSERT_EQ(original.substr(note.ValueOffset(7) + shift, 21),
              Blob("Firmware Version 1.0") + '\0');
    EXPECT_EQ(Document(original).Get(kFirmware), "Text Firmware Version 1.0");

    // Same-size edits are written where the values lie, and nowhere else; the first while nobody
    // has opened the note, whose records the save reads as its parser would.
    const Document file(original);
    Must(file.Set("/ifd/{ushort=0x0110}", Text("Zelno Z2")));
    Document saved = file.SavedAndReopened();
    EXPECT_EQ(file.Content(), build(OwnNote(), "Zelno Z2"));
    EXPECT_EQ(saved.Get(kFirmware), "Text Firmware Version 1.0");

    Must(file.Set(kFirmware, Text("Firmware Version 2.0")));
    saved = file.SavedAndReopened();
    // Only the new text may differ; the schema and the stored offsets stay as they were, and the
    // correction still holds for the next reader.
    EXPECT_EQ(file.Content(), build(OwnNote().Ascii(7, "Firmware Version 2.0"), "Zelno Z2"));
    EXPECT_EQ(saved.Get(kFirmware), "Text Firmware Version 2.0");
    EXPECT_EQ(file.Get(kFirmware), "Text Firmware Version 2.0");
    EXPECT_EQ(saved.Get("/ifd/{ushort=0x0110}"), "Text Zelno Z2");

    // A save that changes sizes carries the values over.
    Grow(file);
    EXPECT_EQ(file.SavedAndReopened().Get(kFirmware), "Text Firmware Version 2.0");
  }
}

TEST(MakerNote, TakesItsCorrectionBeforeItFindsAValue) {
  // A note that stood alone: its text is stored as at 18, its footer records the offset 0.
  const Blob bytes = Le16(1) + Le16(6) + Le16(kAsciiField) + Le32(10) + Le32(18) + Le32(0) +
                     Zeros(8) + "IMG:Zelno" + '\0' + "II" + Le16(42) + Le32(0);
  const auto source = MemoryStream(bytes);
  const auto note = New<Block>(ClassId::MakerNoteBlockParser);
  ASSERT_EQ(note->Init(source.Get(), kLittleEndian, 0, 44), ResultOk);
  const auto correction = As<tiff::CuxBaseMakerNoteBlockParsePrivate_i>(note);
  // Has to come before the first read of a value: at the uncorrected offset 18 there are only
  // zeros.
  ASSERT_EQ(correction->SetOffsetCorrection(8), ResultOk);
  const Tree tree(As<CuxBaseBlockParse_i>(note));
  EXPECT_EQ(tree.Get("/{ushort=6}"), "Text IMG:Zelno");
  // The value that has been found fixes where the values lie.
  EXPECT_EQ(correction->SetOffsetCorrection(0), ParseResultInvalidRequest);
  EXPECT_EQ(correction->SetOffsetCorrection(8), ResultOk);
  EXPECT_EQ(tree.Get("/{ushort=6}"), "Text IMG:Zelno");
}

TEST(MakerNote, TakesFooterAndByteOrderFromItsWrite) {
  const Blob bytes = BuildTiff({Ifd().Longs(1, {1}).Ascii(6, "IMG:Zelno")});
  const auto source = MemoryStream(bytes);
  const auto note = New<Block>(ClassId::MakerNoteBlockParser);
  Must(source->SetPosition(8));
  // The given order is that of the surrounding file; the records are little-endian, which the note
  // finds out by itself. Without a footer, 2 + 2 * 12 + 4 bytes and a text of 10 make 40.
  ASSERT_EQ(note->Init(source.Get(), kBigEndian, 0, 40), ResultOk);
  EXPECT_EQ(WrittenSize32Of(*note), 40U);

  const auto target = MemoryStream();
  ASSERT_EQ(note->WriteAt(target.Get(), 0, nullptr), ResultOk);
  // The written note adds a footer of 8 bytes in the file's order, with the offset 0 at which it
  // was written.
  EXPECT_EQ(ContentOf(*target).substr(40), "MM" + Be16(42) + Be32(0));
  EXPECT_EQ(WrittenSize32Of(*note), 48U);
  // Until Rebase, the note still answers from its old source, and so in the old order. Rebase
  // moves it to what WriteAt wrote.
  EXPECT_EQ(note->GetByteOrder(), kLittleEndian);
  ASSERT_EQ(note->Rebase(target.Get(), 0), ResultOk);
  EXPECT_EQ(note->GetByteOrder(), kBigEndian);
}

TEST(MakerNote, OneThatDoesNotParseKeepsItsBytes) {
  // Without tag 6 and with a changed firmware text, nothing marks this as the maker's note,
  // although the make fits. It reads as plain bytes, and paths into it find nothing.
  const Blob original = WithNote(OwnNote().Without(6).Ascii(7, "firmware"), {.footer = false});
  const Blob note = IfdView(original).Sub(kExifTag).Value(kMakerNoteTag);
  const Document file(original);
  EXPECT_THAT(file.Get(kNote), StartsWith("Byte["));
  EXPECT_EQ(file.Get(kNote + "/{ushort=1}"), "ParseResultNotFound");
  Grow(file);
  EXPECT_EQ(file.SavedAndReopened().GetBytes(kNote), note);
}

TEST(MakerNote, AFailedReadIsNotTakenForAMalformedNote) {
  FaultyStream stream(WithNote(OwnNote(), {.footer = false}));
  for (std::uint64_t skipped = 0;; ++skipped) {
    // Opening the file has to succeed, so no read fails until the Document exists.
    stream.failing_read = FaultyStream::kNever;
    Must(stream.SetPosition(0));
    const Document file{Ref<CuxStream_i>(&stream)};
    // Each round lets one more read of the query pass before one fails, so every read that the
    // query makes gets its turn.
    stream.failing_read = stream.reads + skipped;
    const std::string first = file.Get(kNote + "/{ushort=9}");
    // The query finished before it came to the failing read, so there is none left to try.
    if (stream.reads <= stream.failing_read) break;
    EXPECT_EQ(first, "ResultReadFailed");
    // Had the failure been remembered as a malformed note, this second try would not find the tag.
    EXPECT_EQ(file.Get(kNote + "/{ushort=9}"), "Text Ann Owner");
  }
}

TEST(MakerNote, HasItsOwnAnswers) {
  // The text holds one byte above 0x7F, which is read as the Latin-1 letter U+00E9.
  const Document file(WithNote(OwnNote().Ascii(9, "Ren\xE9"), {}));
  EXPECT_EQ(file.Get(kNote + "/{ushort=9}"), "Text Ren\u00E9");
  // The value has three Shorts, so there is no element 7. Image data answers such an index with
  // ParseResultOutOfRange instead.
  EXPECT_EQ(file.Get(kNote + "/{ushort=1}[7]"), "ParseResultNotFound");
  EXPECT_EQ(file.Get(kNote + "/[1]{ushort=1}"), "ParseResultNotFound");
  // Tag 0 cannot be created, in line with records of zeros not being listed.
  EXPECT_EQ(file.Set(kNote + "/{ushort=0}", Short(1)), ParseResultNotImplemented);
}

}  // namespace
}  // namespace cux::test
