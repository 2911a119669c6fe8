#include <gtest/gtest.h>

#include "support/client.h"
#include "support/tiff_builder.h"
#include "tiff/alternating_saves.h"

// What a save that keeps the layout takes for room: what a save of ours released, and zeros behind
// the last byte that anything claims. Every other zero may be a value of another program.

namespace cux::test {
namespace {

constexpr const char* kArtist = "/ifd/{ushort=0x013B}";
constexpr std::uint16_t kArtistTag = 0x013B;

/// Another maker's note that reads as a directory, with its values behind its count: a run of
/// zeros, a directory of type IFD that leads to more zeros, and a text last.
struct ForeignNote {
  static constexpr std::string_view kText = "NOTETEXT";
  static constexpr std::size_t kZeros = 64;

  /// What stands in front of the directory, and from where its offsets count.
  enum class Origin { TiffHeader, Note, InnerHeader };
  std::string_view head;
  Origin origin;

  /// The note at `at` from the TIFF header, with all it leads to behind it.
  Blob At(std::uint32_t at) const {
    const std::size_t inner = head.find("II*");
    const std::uint32_t directory =
        at + static_cast<std::uint32_t>(inner == Blob::npos ? head.size() : inner + 8);
    const std::uint32_t base = origin == Origin::TiffHeader ? 0
                               : origin == Origin::Note     ? at
                                                        : at + static_cast<std::uint32_t>(inner);
    const std::uint32_t nested = directory + 2 + 3 * 12 + 4;
    const std::uint32_t zeros = nested + 2 + 12 + 4;
    const std::uint32_t more_zeros = zeros + kZeros;
    const std::uint32_t text = more_zeros + kZeros;
    const auto record = [&](std::uint16_t tag, std::uint16_t type, std::size_t count,
                            std::uint32_t offset) {
      return Le16(tag) + Le16(type) + Le32(count) + Le32(offset - base);
    };
    return Blob(head) + Le16(3) + record(1, kUndefinedField, kZeros, zeros) +
           record(2, kAsciiField, kText.size(), text) + record(3, kIfdField, 1, nested) + Le32(0) +
           Le16(1) + record(1, kUndefinedField, kZeros, more_zeros) + Le32(0) + Zeros(2 * kZeros) +
           Blob(kText);
  }
  /// What the Exif entry counts: the head and the directory.
  std::size_t Counted() const {
    const std::size_t inner = head.find("II*");
    return (inner == Blob::npos ? head.size() : inner + 8) + 2 + 3 * 12 + 4;
  }

  /// TIFF data whose Exif holds the note behind everything else, and `tail` behind that.
  Blob File(const Ifd& page, const Blob& tail = {}) const {
    const auto build = [&](std::uint32_t at) {
      Ifd exif = Ifd().Data(0x9000, "0231");
      exif.Raw(kMakerNoteTag, kUndefinedField, static_cast<std::uint32_t>(Counted()), at);
      return BuildTiff({Ifd(page).Ascii(0x010F, "Other Maker").Sub(kExifTag, exif)}) + At(at) +
             tail;
    };
    const Blob draft = build(0);
    return build(static_cast<std::uint32_t>(draft.size() - tail.size() - At(0).size()));
  }
};

const ForeignNote kForeignNotes[] = {
    {"", ForeignNote::Origin::TiffHeader},
    {std::string_view("OTHER\0\1\0", 8), ForeignNote::Origin::TiffHeader},
    {std::string_view("OTHERCAM\0\0", 10), ForeignNote::Origin::Note},
    {std::string_view("MAKER\0\2\0\0\0II*\0\x08\0\0\0", 18), ForeignNote::Origin::InnerHeader},
};

TEST(FreeRoom, AnotherMakersNoteKeepsAllThatItLeadsTo) {
  for (const ForeignNote& note : kForeignNotes) {
    SCOPED_TRACE(testing::PrintToString(note.head));
    const Blob original = note.File(Ifd().Ascii(kArtistTag, "first artist"));
    const std::size_t at = original.size() - note.At(0).size();
    const Document file(original);
    ASSERT_EQ(file.Set(kArtist, Text(std::string(40, 'g'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Content().substr(at, original.size() - at), original.substr(at));
    SaveAlternatingTexts(file, kArtist);
    EXPECT_EQ(file.Content().substr(at, original.size() - at), original.substr(at));
  }
}

/// A page of 16 rows of 16 pixels of `samples` bytes, whose one strip of `strip` bytes promises
/// all rows; and behind it a page with an artist.
Blob ShortStripFile(std::size_t strip, bool subsampled) {
  Ifd page;
  page.Shorts(0x0100, {16}).Shorts(0x0101, {16}).Shorts(0x0103, {1}).Shorts(0x0116, {16});
  if (subsampled) {
    page.Shorts(0x0102, {8, 8, 8}).Shorts(0x0106, {6}).Shorts(0x0115, {3}).Shorts(0x0212, {2, 2});
  } else {
    page.Shorts(0x0102, {8}).Shorts(0x0106, {1}).Shorts(0x0115, {1});
  }
  return BuildTiff({page.Strips({Pattern(strip)}), Ifd().Ascii(kArtistTag, "artist")});
}

TEST(FreeRoom, AStripIsClaimedByItsByteCount) {
  // A last strip that the data cuts short, and one of YCbCr subsampled by two in both directions.
  for (const bool subsampled : {false, true}) {
    SCOPED_TRACE(subsampled ? "subsampled" : "short");
    const Blob original = ShortStripFile(subsampled ? 16 * 16 + 2 * 8 * 8 : 5 * 16, subsampled);
    // The next page lies where the strip would end if all its rows were there in full.
    const std::size_t promised = 16 * 16 * (subsampled ? 3 : 1);
    ASSERT_LT(IfdView(original).Next().Offset(), IfdView(original).Numbers(0x0111)[0] + promised);
    const Document file(original);
    SaveAlternatingTexts(file, "/[1]ifd/{ushort=0x013B}");
    EXPECT_EQ(IfdView(file.Content()).Image(), IfdView(original).Image());
  }
}

TEST(FreeRoom, AStripThatTheFileCutsOffKeepsWhatItHas) {
  // The strip's zeros are picture, and what is missing of it is no place for anything new either.
  const Blob picture = Pattern(50) + Zeros(150);
  const Blob whole = BuildTiff({Ifd()
                                    .Shorts(0x0100, {16})
                                    .Shorts(0x0101, {16})
                                    .Shorts(0x0102, {8})
                                    .Shorts(0x0106, {1})
                                    .Strips({picture + Pattern(56, 3)})});
  const Blob original = whole.substr(0, whole.size() - 56);
  const Document file(original);
  ASSERT_EQ(file.Set(kArtist, Text(std::string(40, 'c'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob saved = file.Content();
  EXPECT_EQ(saved.substr(original.size() - picture.size(), picture.size()), picture);
  EXPECT_GE(IfdView(saved).Offset(), whole.size());
  EXPECT_EQ(Document(saved).Get(kArtist), "Text " + std::string(40, 'c'));
}

TEST(FreeRoom, AnUnreadableInteropDirectoryStaysWhereItLies) {
  // The interoperability directory counts more records than the data holds.
  const Blob bad_directory = Le16(0x40) + Le16(1) + Le16(kAsciiField);
  const auto build = [&](std::uint32_t at) {
    return BuildTiff({Ifd()
                          .Ascii(0x010F, "Other Maker")
                          .Ascii(kArtistTag, "artist")
                          .Sub(kExifTag, Ifd().Data(0x9000, "0231").Longs(kInteropTag, {at}))}) +
           bad_directory;
  };
  const Blob original = build(static_cast<std::uint32_t>(build(0).size() - bad_directory.size()));
  const std::uint32_t exif = IfdView(original).Sub(kExifTag).Offset();
  const Document file(original);
  SaveAlternatingTexts(file, kArtist);
  const Blob saved = file.Content();
  EXPECT_EQ(saved.substr(exif, original.size() - exif), original.substr(exif));
  EXPECT_EQ(IfdView(saved).Sub(kExifTag).Offset(), exif);
}

TEST(FreeRoom, NothingNewLandsWhereALinkBeyondTheDataLeads) {
  // The last page's link reads the end of the file, or a place behind it; another reader would
  // take what lands there for one more page.
  for (const std::uint32_t beyond : {0U, 2U, 100U}) {
    SCOPED_TRACE(beyond);
    const auto build = [](std::uint32_t link) {
      return BuildTiff({Ifd().Ascii(kArtistTag, "artist"), GrayImage(1).Link(link)});
    };
    const auto end = static_cast<std::uint32_t>(build(0).size() + beyond);
    const Blob original = build(end);
    const Document file(original);
    ASSERT_EQ(file.Set(kArtist, Text(std::string(50, 'l'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    // The page with the link is written anew as the last, but until the new IFD0 is in place the
    // old one is the file's.
    const Blob saved = file.Content();
    EXPECT_EQ(saved.substr(end, 6), Zeros(std::min<std::size_t>(6, saved.size() - end)));
    EXPECT_EQ(Document(saved).Names("/"), "[0]ifd [1]ifd");
  }
}

TEST(FreeRoom, ANoteSetToItsOwnBytesKeepsWhatItLeadsTo) {
  // The new bytes hold the same offsets as the old: what those led to is still the note's.
  for (const ForeignNote& note : kForeignNotes) {
    SCOPED_TRACE(testing::PrintToString(note.head));
    const Blob original = note.File(Ifd().Ascii(kArtistTag, "first artist"));
    const std::size_t counted_end = original.size() - note.At(0).size() + note.Counted();
    const Document file(original);
    const Blob own = original.substr(counted_end - note.Counted(), note.Counted());
    ASSERT_EQ(file.Set("/ifd/exif/{ushort=0x927C}", Bytes8(own)), ResultOk);
    ASSERT_EQ(file.Set(kArtist, Text(std::string(40, 'g'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Content().substr(counted_end, original.size() - counted_end),
              original.substr(counted_end));
  }
}

TEST(FreeRoom, NothingNewLandsWhereAByteCountFarBeyondTheFileLeads) {
  // A reader that takes the strip by its count, 35 MB, would read what is appended as picture.
  Blob original = BuildTiff({Ifd()
                                 .Shorts(0x0100, {16})
                                 .Shorts(0x0101, {16})
                                 .Shorts(0x0102, {8})
                                 .Shorts(0x0106, {1})
                                 .Strips({Pattern(256)})
                                 .Ascii(kArtistTag, "artist")});
  const std::size_t count = original.find(Le16(0x0117) + Le16(kLongField) + Le32(1) + Le32(256));
  ASSERT_NE(count, Blob::npos);
  original.replace(count + 8, 4, Le32(35711440));
  const Document file(original);
  ASSERT_EQ(file.Set(kArtist, Text(std::string(40, 'g'))), ResultOk);
  EXPECT_EQ(file.Save(), ParseResultTooLarge);
  EXPECT_EQ(file.Content(), original);
  // What fits where the old text lay needs no room.
  ASSERT_EQ(file.Set(kArtist, Text("ARTIST")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(Document(file.Content()).Get(kArtist), "Text ARTIST");
  EXPECT_EQ(file.Content().size(), original.size());
}

}  // namespace
}  // namespace cux::test
