#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <fstream>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/zr3_builder.h"

// A save that cannot write its edits in place keeps every other byte at its offset. These tests
// find the bytes with their own reader, never with the library's.

namespace cux::test {
namespace {

using ::testing::ElementsAre;

std::uint32_t LoadLe32(const Blob& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
  return value;
}

constexpr const char* kArtist = "/ifd/{ushort=0x013B}";
constexpr std::uint16_t kArtistTag = 0x013B;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kLensModelTag = 0xA434;
constexpr std::uint16_t kSubIfdsTag = 0x014A;
constexpr std::uint16_t kQuantizationTablesTag = 0x0207;

/// Another maker's note: a directory whose one record points, with an offset from the TIFF header,
/// at a text that runs four bytes past the count that the Exif entry gives the note.
struct ForeignNote {
  static constexpr std::string_view kText = "OTHERCAM";

  /// The note as it lies at `offset` from the header.
  static Blob At(std::uint32_t offset) {
    const std::uint32_t text_at = offset + 2 + 12 + 4;
    return Le16(1) + Le16(1) + Le16(2) + Le32(kText.size()) + Le32(text_at) + Le32(0) + Blob(kText);
  }
  static constexpr std::size_t kSize = 2 + 12 + 4 + kText.size();
  static constexpr std::size_t kCounted = kSize - 4;

  /// A file whose Exif holds such a note in its place.
  static Blob File(const Ifd& page = Ifd().Ascii(0x010F, "Other Maker")) {
    const auto build = [&](std::uint32_t offset) {
      const Blob note = At(offset);
      Ifd exif = Ifd().Data(0x9000, "0231");
      exif.Raw(0x927C, kUndefinedField, kCounted, 0);
      return std::pair(BuildTiff({Ifd(page).Sub(kExifTag, exif)}) + note, note);
    };
    // The note follows the TIFF data; the entry is pointed at it once its place is known.
    const Blob draft = build(0).first;
    const auto offset = static_cast<std::uint32_t>(draft.size() - kSize);
    Blob file = build(offset).first;
    const IfdView exif = IfdView(file).Sub(kExifTag);
    const std::size_t record = exif.Offset() + 2 + 12 * 1;
    return Patched(file, record + 8, Le32(offset));
  }

  /// The text, found through the note's own record in `tiff`.
  static Blob TextIn(const Blob& tiff) {
    const IfdView exif = IfdView(tiff).Sub(kExifTag);
    const std::size_t note = exif.ValueOffset(0x927C);
    const std::uint32_t text_at = LoadLe32(tiff, note + 2 + 8);
    return tiff.substr(text_at, kText.size());
  }
};

/// The spans of a directory and of the artist's old value, which a growing edit of it releases.
std::vector<Span> ArtistSpans(const Blob& original) {
  const IfdView ifd0(original);
  std::vector<Span> spans = {{ifd0.Offset(), ifd0.Size()}};
  const auto tags = ifd0.Tags();
  if (std::ranges::find(tags, kArtistTag) != tags.end() && ifd0.Value(kArtistTag).size() > 4) {
    spans.push_back({ifd0.ValueOffset(kArtistTag), ifd0.Value(kArtistTag).size()});
  }
  return spans;
}

/// Whether `saved` holds every byte of `before` where it was, but for the header's IFD0 offset,
/// zeros over the `released` spans, and what was written into room that held only zeros.
::testing::AssertionResult KeepsLayout(const Blob& before, const Blob& saved,
                                       const std::vector<Span>& released) {
  Blob expected = KeptBytes(before, saved, {});
  for (const Span& span : released) expected.replace(span.offset, span.length, span.length, '\0');
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const bool filled = before[i] == '\0' && std::ranges::none_of(released, [&](const Span& span) {
                          return i >= span.offset && i < span.offset + span.length;
                        });
    if (i >= saved.size() || (saved[i] != expected[i] && !filled)) {
      return ::testing::AssertionFailure() << "byte " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

Blob Subject(std::string_view name) {
  const Ifd reduced = GrayImage(2).Ascii(0x010E, "reduced image");
  const Ifd deeper = GrayImage(3).Sub(kSubIfdsTag, Ifd().Ascii(0x010E, "deepest down"));
  if (name == "foreign note") return ForeignNote::File();
  if (name == "raw head") {
    return BuildTiff({GrayImage()}, Endian::Little, {.lead = Hex("0102030405060708 DEADBEEF")});
  }
  if (name == "subifds") {
    return BuildTiff({GrayImage().Subs(kSubIfdsTag, {reduced, deeper}, kIfdField)});
  }
  if (name == "jpeg tables") {
    const auto build = [](std::uint32_t tables) {
      return BuildTiff({GrayImage()
                            .Longs(0x0103, {6})
                            .Raw(kQuantizationTablesTag, kLongField, 1, tables)}) +
             Pattern(64, 7);
    };
    return build(static_cast<std::uint32_t>(build(0).size() - 64));
  }
  return BuildTiff({GrayImage(1), GrayImage(2), GrayImage(3)}, Endian::Big);
}

class KeptLayout : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(, KeptLayout,
                         ::testing::Values("foreign note", "raw head", "subifds", "jpeg tables",
                                           "pages"),
                         [](const auto& subject) {
                           std::string name = subject.param;
                           std::erase(name, ' ');
                           return name;
                         });

TEST_P(KeptLayout, AGrowingEditLeavesEveryOtherByteWhereItWas) {
  const Blob original = Subject(GetParam());
  const Document file(original);
  for (const std::size_t length : {40U, 90U}) {
    const Blob before = file.Content();
    ASSERT_EQ(file.Set(kArtist, Text(std::string(length, 'a'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob saved = file.Content();
    EXPECT_TRUE(KeepsLayout(before, saved, ArtistSpans(before)));
    EXPECT_EQ(Document(saved).Get(kArtist), "Text " + std::string(length, 'a'));
  }
  const Blob saved = file.Content();
  if (std::string_view(GetParam()) == "foreign note") {
    EXPECT_EQ(ForeignNote::TextIn(saved), ForeignNote::kText);
    EXPECT_EQ(Document(saved).Get("/ifd/exif/{ushort=0xEA1D}"), "ParseResultNotFound");
  }
  if (std::string_view(GetParam()) == "subifds") {
    const Ifd::Numbers subs = IfdView(original).Numbers(kSubIfdsTag);
    EXPECT_EQ(IfdView(saved).Numbers(kSubIfdsTag), subs);
    EXPECT_EQ(saved.find("deepest down"), original.find("deepest down"));
  }
}

TEST(KeptLayoutSaves, AnEditOfALaterPageLeavesTheOthersWhereTheyWere) {
  const Blob original = Subject("pages");
  const Document file(original);
  ASSERT_EQ(file.Set("/[1]ifd/{ushort=0x013B}", Text(std::string(50, 'b'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const IfdView first(original);
  const IfdView saved(file.Content());
  // Only the link of the first page changes, to lead to the second where it now is.
  EXPECT_EQ(saved.Offset(), first.Offset());
  EXPECT_EQ(file.Content().substr(first.Offset(), first.Size() - 4),
            original.substr(first.Offset(), first.Size() - 4));
  EXPECT_GE(saved.Next().Offset(), original.size());
  EXPECT_EQ(saved.Next().Next().Offset(), first.Next().Next().Offset());
  EXPECT_EQ(saved.Next().Image(), first.Next().Image());
}

TEST(KeptLayoutSaves, RepeatedEditsDoNotGrowTheFileWithoutBound) {
  const Document file(Subject("pages"));
  const Blob long_value(300, 'l');
  ASSERT_EQ(file.Set(kArtist, Text(long_value)), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  // One directory more, at the even offset where it must start.
  const std::size_t grown = file.Content().size();
  const std::size_t bound = grown + grown % 2 + IfdView(file.Content()).Size();
  for (int save = 0; save < 100; ++save) {
    ASSERT_EQ(file.Set(kArtist, Text(save % 2 == 0 ? "short" : long_value)), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
  }
  EXPECT_LE(file.Content().size(), bound);
  EXPECT_EQ(Document(file.Content()).Get(kArtist), "Text " + long_value);
}

TEST(KeptLayoutSaves, TheMakerNoteStillPointsAtTheTrailerBehindWhatIsNew) {
  const Blob trailer = Trailer(TrailerRecord(3, "trailer"));
  const auto build = [&](std::int64_t offset) {
    return BuildTiff({WithCameraTags(GrayImage(), OwnNote().Longs(0xD0, {offset}))}) + trailer;
  };
  const Blob original = build(std::ssize(build(0)) - std::ssize(trailer));
  const Document file(original);
  ASSERT_EQ(file.Set(kArtist, Text(std::string(64, 't'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob saved = file.Content();
  EXPECT_TRUE(saved.ends_with(trailer));
  EXPECT_GT(saved.size(), original.size());
  const std::size_t trailer_at = saved.size() - trailer.size();
  EXPECT_EQ(Document(saved).Get("/$(MAKERNOTE)/{ushort=0xD0}"),
            "Long " + std::to_string(trailer_at));
  EXPECT_EQ(Document(saved).Get("/optionaldata/{uint=3}"),
            Document(original).Get("/optionaldata/{uint=3}"));
}

TEST(KeptLayoutSaves, ARemovedGpsDirectoryLeavesNoCoordinates) {
  const Blob original = BuildTiff({WithCameraTags(GrayImage())});
  const IfdView gps = IfdView(original).Sub(kGpsTag);
  const Blob coordinates = IfdView(original).Sub(kGpsTag).Value(2);
  const Document file(original);
  ASSERT_EQ(file.Remove("/ifd/gps"), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content().find(coordinates), Blob::npos);
  EXPECT_EQ(file.Content().substr(gps.Offset(), gps.Size()), Zeros(gps.Size()));
  EXPECT_EQ(Document(file.Content()).Exists("/ifd/gps"), "false");
  EXPECT_EQ(Document(file.Content()).Get("/ifd/exif/{ushort=0x9000}"), "Undefined[48,50,51,48]");
}

TEST(KeptLayoutSaves, AJpegKeepsAnotherMakersNoteWhereItWas) {
  const Blob tiff = ForeignNote::File();
  const Blob original = SmallJpeg(ExifSegment(tiff));
  const Document file(original);
  ASSERT_EQ(file.Set("/app1/ifd/{ushort=0x013B}", Text(std::string(70, 'j'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob saved_tiff = HeaderSegments(file.Content())[0].payload.substr(6);
  EXPECT_TRUE(KeepsLayout(tiff, saved_tiff, ArtistSpans(tiff)));
  EXPECT_EQ(ForeignNote::TextIn(saved_tiff), ForeignNote::kText);
}

TEST(KeptLayoutSaves, ExifThatMustBeLaidOutAnewKeepsAnotherMakersNoteWhereItFits) {
  // Zeros lie in front of the note, and behind it data that nothing reaches, which leaves too
  // little room in the segment for a layout that keeps it.
  const Blob unreached = Pattern(30000, 3);
  const auto build = [&](std::uint32_t offset) {
    Ifd exif = Ifd().Data(0x9000, "0231").Ascii(0xA430, Blob(10000, 'c'));
    exif.Raw(0x927C, kUndefinedField, ForeignNote::kCounted, offset);
    const Ifd ifd0 = Ifd().Ascii(0x010F, "Other Maker").Ascii(kArtistTag, Blob(10000, 'a'));
    return BuildTiff({Ifd(ifd0).Sub(kExifTag, exif)}) + Zeros(64) + ForeignNote::At(offset) +
           unreached;
  };
  const auto origin =
      static_cast<std::uint32_t>(build(0).size() - ForeignNote::kSize - unreached.size());
  const Blob tiff = build(origin);
  ASSERT_EQ(ForeignNote::TextIn(tiff), ForeignNote::kText);

  struct Case {
    const char* path;
    std::size_t length;
    bool note_stays;
  };
  // Exif values follow the note in a new layout, IFD0's come before it.
  for (const auto& [path, length, note_stays] :
       {Case{"/app1/ifd/exif/{ushort=0xA430}", 20000, true},
        Case{"/app1/ifd/{ushort=0x013B}", 25000, false}}) {
    SCOPED_TRACE(path);
    const Document file(SmallJpeg(ExifSegment(tiff)));
    ASSERT_EQ(file.Set(path, Text(Blob(length, 'u'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob saved = HeaderSegments(file.Content())[0].payload.substr(6);
    EXPECT_EQ(saved.find(unreached.substr(0, 64)), Blob::npos);
    const IfdView exif = IfdView(saved).Sub(kExifTag);
    const std::uint32_t note = exif.ValueOffset(0x927C);
    const auto moved_by = static_cast<std::int32_t>(note - origin);
    EXPECT_EQ(moved_by == 0, note_stays);
    // Readers that know tag 0xEA1D find the note's values by how far it says the note moved.
    EXPECT_EQ(static_cast<std::int32_t>(exif.Numbers(0xEA1D).at(0)), -moved_by);
    // A new layout carries the note as far as its count, which ends inside the text.
    const std::uint32_t text_at = LoadLe32(saved, note + 2 + 8) + moved_by;
    const std::size_t counted = ForeignNote::kText.size() - 4;
    EXPECT_EQ(saved.substr(text_at, counted), ForeignNote::kText.substr(0, counted));
    EXPECT_THAT(Document(file.Content()).Get(path), ::testing::HasSubstr(Blob(length, 'u')));
  }
}

std::uint32_t LoadBe32(const Blob& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
  return value;
}

TEST(KeptLayoutSaves, OtherHostsKeepAnotherMakersNoteWhereItWas) {
  const Blob tiff = ForeignNote::File();
  // The TIFF data of a ZR3 file, and that of a movie's thumbnail, with how to find it again.
  const auto in_box = [](const Blob& file) {
    const std::size_t payload = file.find("ZMT1") + 4;
    return file.substr(payload, LoadBe32(file, payload - 8) - 8);
  };
  const auto in_thumbnail = [](const Blob& file) {
    const std::size_t exif = file.find(Blob("Exif\0\0", 6));
    const auto length =
        static_cast<std::size_t>(static_cast<unsigned char>(file.at(exif - 2)) << 8 |
                                 static_cast<unsigned char>(file.at(exif - 1)));
    return file.substr(exif + 6, length - 2 - 6);
  };
  const std::pair<Blob, std::function<Blob(const Blob&)>> hosts[] = {
      {Zr3FileType() + Box("moov", Zr3MetadataBox(Box("ZMT1", tiff) + FreeBox(1024))) +
           Box("mdat", Pattern(1000)),
       in_box},
      {BuildMovie(MovieBrand::Mov, MakerUserData(ThumbnailBox(SmallJpeg(ExifSegment(tiff)), 2000))),
       in_thumbnail}};
  for (const auto& [host, tiff_in] : hosts) {
    SCOPED_TRACE(host.substr(4, 8));
    ASSERT_EQ(tiff_in(host), tiff);
    const Document file(host);
    ASSERT_EQ(file.Set("/$(IFD)/{ushort=0x013B}", Text(std::string(70, 'h'))), ResultOk);
    const Document reopened(file.SavedAndReopened());
    const Blob saved_tiff = tiff_in(reopened.Content());
    EXPECT_TRUE(KeepsLayout(tiff, saved_tiff, ArtistSpans(tiff)));
    EXPECT_EQ(ForeignNote::TextIn(saved_tiff), ForeignNote::kText);
    EXPECT_EQ(reopened.Get("/$(IFD)/{ushort=0x013B}"), "Text " + std::string(70, 'h'));
  }
}

/// The two states of the file that a save over it may leave: all the old values, or all the new.
struct States {
  std::string before;
  std::string after;
};

std::string ValuesOf(const Blob& file) {
  const Document reopened(file);
  return reopened.Get(kArtist) + "|" + reopened.Get("/ifd/{ushort=0x0110}") + "|" +
         reopened.Get("/ifd/exif/{ushort=0x9003}") + "|" + reopened.Exists("/ifd/gps") + "|" +
         reopened.Get("/optionaldata/{uint=3}");
}

void GrowAndRemove(const Document& file) {
  Must(file.Set(kArtist, Text(std::string(80, 'n'))));
  Must(file.Set("/ifd/exif/{ushort=0x9003}", Text("2021:02:03 04:05:06 and more")));
  Must(file.Remove("/ifd/gps"));
}

/// Two values, in two directories, that keep their sizes.
void ChangeInTwoPlaces(const Document& file) {
  Must(file.Set("/ifd/{ushort=0x0110}", Text("Zelno Z9")));
  Must(file.Set("/ifd/exif/{ushort=0x9003}", Text("2021:02:03 04:05:06")));
}

class EachWriteOverTheSource : public ::testing::TestWithParam<void (*)(const Document&)> {};

INSTANTIATE_TEST_SUITE_P(, EachWriteOverTheSource,
                         ::testing::Values(GrowAndRemove, ChangeInTwoPlaces), [](const auto& edit) {
                           return edit.param == GrowAndRemove ? "GrowAndRemove"
                                                              : "ChangeInTwoPlaces";
                         });

TEST_P(EachWriteOverTheSource, LeavesTheOldFileOrTheNew) {
  const Blob original =
      BuildTiff({WithCameraTags(GrayImage()), GrayImage(2)}) + Trailer(TrailerRecord(3, "trailer"));
  const auto edit = GetParam();
  const Document sound(original);
  edit(sound);
  ASSERT_EQ(sound.Save(), ResultOk);
  const States states = {ValuesOf(original), ValuesOf(sound.Content())};
  ASSERT_NE(states.before, states.after);

  for (const bool killed : {false, true}) {
    for (std::uint64_t n = 0;; ++n) {
      SCOPED_TRACE((killed ? "killed at write " : "failed write ") + std::to_string(n));
      FaultyStream stream(original);
      (killed ? stream.killing_write : stream.failing_write) = n;
      {
        const Document file{Ref<CuxStream_i>(&stream)};
        edit(file);
        const Result result = file.Save();
        if (Succeeded(result)) {
          EXPECT_EQ(stream.content, sound.Content());
          break;
        }
      }
      const std::string values = ValuesOf(stream.content);
      EXPECT_TRUE(values == states.before || values == states.after) << values;
      if (!killed) {
        EXPECT_EQ(stream.content, original);
      }
      ASSERT_LT(n, 1000U);
    }
  }
}

// Faults of the layout that keeps bytes where they are. Each of these fails while the fault is
// there.

TEST(KeptLayoutFaults, ZerosBetweenTheHeaderAndIfd0AreNoFreeRoom) {
  // A raw head: a signature, reserved zeros, and a field that a raw converter reads.
  const Blob lead = "RAW1" + Zeros(12) + Hex("01020304");
  const Blob original = BuildTiff({GrayImage()}, Endian::Little, {.lead = lead});
  const Document file(original);
  ASSERT_EQ(file.Set(kArtist, Text("abcdefg")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content().substr(8, lead.size()), lead);
}

TEST(KeptLayoutFaults, AReplacedGpsDirectoryLeavesNoOldCoordinates) {
  const Blob original = BuildTiff({WithCameraTags(GrayImage())});
  const Blob coordinates = IfdView(original).Sub(kGpsTag).Value(2);
  const Document other(BuildTiff(
      {GrayImage().Sub(kGpsTag, Ifd().Values(2, kRationalField, {10, 1, 20, 1, 3000, 100}))}));
  const Document file(original);
  ASSERT_EQ(file.Set("/ifd/gps", other.GetValue("/ifd/gps")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(Document(file.Content()).Get("/ifd/gps/{ushort=2}"), other.Get("/ifd/gps/{ushort=2}"));
  EXPECT_EQ(file.Content().find(coordinates), Blob::npos);
}

/// Saves `original` with `edit` over a stream that a killed process stops at each write in turn,
/// and checks `sound` of what each such write leaves.
template <class Edit, class Sound>
void KillAtEachWrite(const Blob& original, Edit&& edit, Sound&& sound) {
  for (std::uint64_t n = 0;; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    FaultyStream stream(original);
    stream.killing_write = n;
    {
      const Document file{Ref<CuxStream_i>(&stream)};
      edit(file);
      if (Succeeded(file.Save()) && !stream.killed) break;
    }
    sound(stream.content);
    ASSERT_LT(n, 1000U);
  }
}

TEST(KeptLayoutFaults, AKilledSaveOfAZr2RawIfdLeavesTheHeadAndTheChainAgreeing) {
  // The head of a ZR2 file and the chain both lead to IFD 3; other programs take the head.
  KillAtEachWrite(
      SampleZr2(),
      [](const Document& file) {
        Must(file.Set("/[3]ifd/{ushort=0x013B}", Text(std::string(40, 'r'))));
      },
      [](const Blob& content) {
        const IfdView raw = IfdView(content).Next().Next().Next();
        EXPECT_EQ(LoadLe32(content, 12), raw.Offset());
      });
}

TEST(KeptLayoutFaults, AZr2HeadThatAValueHoldsChangesOnlyWithTheValue) {
  // A value of IFD0 whose bytes are the head's signature and its offset of IFD 3.
  constexpr const char* kShared = "/ifd/{ushort=0xC000}";
  const Blob named = SampleZr2(true, GrayImage(1).Raw(0xC000, kUndefinedField, 8, 8));
  const struct {
    const char* name;
    Blob original;
    const char* edited;
    bool raw_ifd_moves;
  } cases[] = {
      // IFD 3 stays, so the head that holds 0 stays too.
      {"head of 0", Patched(named, 12, Le32(0)), "/[1]ifd/{ushort=0x013B}", false},
      // IFD 3 moves, and the head with it: the value goes elsewhere.
      {"head of IFD 3", named, "/[3]ifd/{ushort=0x013B}", true},
  };
  for (const auto& [name, original, edited, raw_ifd_moves] : cases) {
    SCOPED_TRACE(name);
    const Document file(original);
    const std::string value = file.Get(kShared);
    ASSERT_EQ(file.Set(edited, Text(std::string(40, 'r'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Get(kShared), value);
    EXPECT_EQ(Document(file.Content()).Get(kShared), value);
    const IfdView raw = IfdView(file.Content()).Next().Next().Next();
    EXPECT_EQ(LoadLe32(file.Content(), 12), raw_ifd_moves ? raw.Offset() : 0U);
  }
}

TEST(KeptLayoutFaults, AKilledSaveThatRemovesAZr2RawIfdLeavesTheOldFileOrTheNew) {
  // The head, the chain and the maker note's offset of the raw image all tell of IFD 3.
  const Blob original = SampleZr2();
  const std::string image_offset = Document(original).Get("/$(MAKERNOTE)/{ushort=0x81}");
  KillAtEachWrite(
      original, [](const Document& file) { Must(file.Remove("/[3]ifd")); },
      [&](const Blob& content) {
        const Document reopened(content);
        const bool has_raw_ifd = reopened.Exists("/[3]ifd") == "true";
        const IfdView third = IfdView(content).Next().Next();
        EXPECT_EQ(LoadLe32(content, 12), has_raw_ifd ? third.Next().Offset() : 0U);
        EXPECT_EQ(reopened.Get("/$(MAKERNOTE)/{ushort=0x81}"),
                  has_raw_ifd ? image_offset : "Long 0");
      });
}

TEST(KeptLayoutFaults, AKilledSaveThatEditsTheTrailerTooLeavesEachOldOrNew) {
  // A trailer is found from the end of the file, and the body from its header: no one write can
  // make both new, but each is whole.
  const Blob original = BuildTiff({WithCameraTags(GrayImage())}) + Trailer(TrailerRecord(3, "old"));
  const auto edit = [](const Document& file) {
    Must(file.Set(kArtist, Text(std::string(80, 'n'))));
    Must(file.Set("/optionaldata/{uint=3}", Bytes8("new")));
  };
  const auto parts = [](const Blob& file) {
    const Document reopened(file);
    return std::pair(reopened.Get(kArtist), reopened.Get("/optionaldata/{uint=3}"));
  };
  const Document sound(original);
  edit(sound);
  ASSERT_EQ(sound.Save(), ResultOk);
  const auto before = parts(original);
  const auto after = parts(sound.Content());
  KillAtEachWrite(original, edit, [&](const Blob& content) {
    const auto [body, trailer] = parts(content);
    EXPECT_TRUE(body == before.first || body == after.first) << body;
    EXPECT_TRUE(trailer == before.second || trailer == after.second) << trailer;
  });
}

TEST(KeptLayoutFaults, AShrinkingEditIsWrittenWhereTheValueLies) {
  // A raw file whose image runs on to its end, and a JPEG, which hosts its TIFF data, also with
  // another maker's note, whose layout a growing edit would keep.
  const Blob raw = SampleTiffRaw(SmallJpeg({}, 4096));
  const Blob jpeg = SmallJpeg(ExifSegment(BuildTiff({WithCameraTags(GrayImage())})), 4096);
  const Ifd exif = Ifd().Data(0x9000, "0231").Data(kMakerNoteTag, "OTHERCAM" + Pattern(300, 5));
  const Ifd other =
      Ifd().Ascii(0x010F, "Other Maker").Ascii(0x0110, "Model 123").Sub(kExifTag, exif);
  const Blob other_jpeg = SmallJpeg(ExifSegment(BuildTiff({other})), 4096);
  for (const auto& [original, model] :
       {std::pair(raw, "/ifd/{ushort=0x0110}"), std::pair(jpeg, "/app1/ifd/{ushort=0x0110}"),
        std::pair(other_jpeg, "/app1/ifd/{ushort=0x0110}")}) {
    FaultyStream stream(original);
    {
      const Document file{Ref<CuxStream_i>(&stream)};
      ASSERT_EQ(file.Set(model, Text("Zelno")), ResultOk);
      ASSERT_EQ(file.Save(), ResultOk);
      EXPECT_EQ(Document(stream.content).Get(model), "Text Zelno");
    }
    // One write, from the value to the last byte that changes with it.
    EXPECT_EQ(stream.content.size(), original.size());
    EXPECT_EQ(stream.writes, 1U);
    EXPECT_LT(stream.bytes_written, 256U);
  }
}

TEST(KeptLayoutFaults, ImageDataJustBehindTheRoomOfANoteKeepsTheBytesItShares) {
  // The strip begins where the bytes end that a note may run on into, and shares the bytes of the
  // artist's value, which the edit releases.
  const Blob shared = Blob("ABCDEFG", 8);
  Blob file = ForeignNote::File(
      Ifd().Ascii(0x010F, "Other Maker").Ascii(kArtistTag, "artist").Strips({"stripped"}));
  // The note's count ends four bytes before the file does.
  const auto at = static_cast<std::uint32_t>(file.size() - 4 + 16);
  file += Zeros(12) + shared;
  const auto field_of = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count) {
    const std::size_t record = file.find(Le16(tag) + Le16(type) + Le32(count));
    EXPECT_NE(record, Blob::npos);
    return record + 8;
  };
  file = Patched(file, field_of(kArtistTag, 2, 7), Le32(at));
  file = Patched(file, field_of(kArtistTag, 2, 7) - 4, Le32(shared.size()));
  file = Patched(file, field_of(0x0111, kLongField, 1), Le32(at));
  ASSERT_EQ(IfdView(file).Image(), shared);
  ASSERT_EQ(Document(file).Get(kArtist), "Text ABCDEFG");

  const Document edited(file);
  ASSERT_EQ(edited.Set(kArtist, Text("a longer artist")), ResultOk);
  ASSERT_EQ(edited.Save(), ResultOk);
  EXPECT_EQ(IfdView(edited.Content()).Image(), shared);
  EXPECT_EQ(edited.Content().substr(at, shared.size()), shared);
}

TEST(KeptLayoutFaults, ARemovedPageWithTooDeepSubIfdsReleasesNothingElse) {
  // Too deep to be walked, the SubIFDs may reach any byte; so may another program.
  Ifd deepest = GrayImage(3);
  for (int level = 0; level < 11; ++level) deepest = Ifd().Sub(kSubIfdsTag, deepest, kIfdField);
  const Blob lead = "RAWX" + Le32(0) + "SIGNATURE!";
  const Blob hidden = Pattern(40, 9);
  const Blob original = BuildTiff({GrayImage(1), GrayImage(2).Subs(kSubIfdsTag, {deepest})},
                                  Endian::Little, {.lead = lead}) +
                        hidden;
  const Document file(original);
  ASSERT_EQ(file.Remove("/[1]ifd"), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content().substr(8, lead.size()), lead);
  EXPECT_NE(file.Content().find(hidden), Blob::npos);
  EXPECT_EQ(Document(file.Content()).Names("/"), "[0]ifd");
}

TEST(KeptLayoutFaults, AValueThatShrinksInPlaceLeavesNothingOfItsOldBytes) {
  // Old bytes that nothing reaches would make every later save keep the layout, and grow.
  const Blob long_text(40, 'l');
  const Blob jpeg = SmallJpeg(ExifSegment(BuildTiff({Ifd().Ascii(kArtistTag, long_text)})));
  const Document file(jpeg);
  std::size_t largest = 0;
  for (int save = 0; save < 10; ++save) {
    for (const std::string& artist : {std::string(12, 's'), std::string("abc"), long_text}) {
      ASSERT_EQ(file.Set("/app1/ifd/{ushort=0x013B}", Text(artist)), ResultOk);
      ASSERT_EQ(file.Save(), ResultOk);
      if (artist != long_text) {
        EXPECT_EQ(file.Content().find(long_text), Blob::npos);
      }
      largest = std::max(largest, file.Content().size());
    }
  }
  EXPECT_LE(largest, jpeg.size() + 64);
}

TEST(KeptLayoutFaults, AValueThatShrinksAfterAnEditInPlaceStillMoves) {
  // Another maker's note makes the JPEG keep the layout of its TIFF data, and the text, whose
  // value ends the data, moves where it shrinks. What the first edit told of the save must not
  // outlast the second.
  const Blob long_text(40, 'l');
  const Ifd exif =
      Ifd().Data(kMakerNoteTag, "OTHERCAM" + Pattern(300, 5)).Ascii(kLensModelTag, long_text);
  const Blob tiff = BuildTiff({Ifd().Shorts(kOrientationTag, {1}).Sub(kExifTag, exif)});
  ASSERT_EQ(tiff.rfind(long_text) + long_text.size() + 1, tiff.size());
  const Document file(SmallJpeg(ExifSegment(tiff)));
  ASSERT_EQ(file.Set("/app1/ifd/{ushort=0x0112}", Short(6)), ResultOk);
  EXPECT_EQ(file.Flags(), "modified");
  ASSERT_EQ(file.Set("/app1/ifd/exif/{ushort=0xA434}", Text("abc")), ResultOk);
  EXPECT_EQ(file.Flags(), "modified resized");
}

TEST(KeptLayoutFaults, ADirectoryBelowANoteThatStaysStaysToo) {
  // The note's count ends in front of a directory that the note leads to, which links on to what
  // the library does not know. A directory written anew could not keep that; but the note stays
  // where it is, as a run of bytes, and so must all it leads to.
  Blob original =
      BuildTiff({WithCameraTags(GrayImage(), OwnNote().Sub(kExifTag, Ifd().Ascii(1, "inner")))});
  const IfdView exif = IfdView(original).Sub(kExifTag);
  const IfdView inner = exif.Sub(kMakerNoteTag).Sub(kExifTag);
  original = Patched(original, inner.Offset() + inner.Size() - 4, Le32(0xFFFFFF00));
  const std::size_t note_record = original.find(Le16(kMakerNoteTag) + Le16(kUndefinedField));
  ASSERT_NE(note_record, Blob::npos);
  original =
      Patched(original, note_record + 4, Le32(inner.Offset() - exif.ValueOffset(kMakerNoteTag)));
  const std::string path = "/ifd/exif/makernote/exif/{ushort=1}";
  ASSERT_EQ(Document(original).Get(path), "Text inner");

  const Document file(original);
  ASSERT_EQ(file.Set(kArtist, Text(std::string(60, 'a'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content().substr(inner.Offset(), inner.Size()),
            original.substr(inner.Offset(), inner.Size()));
  EXPECT_EQ(Document(file.Content()).Get(path), "Text inner");
}

TEST(KeptLayoutFaults, ARawImageMovesForAGrowingEditOnlyOnce) {
  // Nothing can go behind the raw image, which runs on to the end of the file.
  const Blob image = SmallJpeg({}, 4096);
  FaultyStream stream(SampleTiffRaw(image));
  const Document file{Ref<CuxStream_i>(&stream)};
  ASSERT_EQ(file.Set(kArtist, Text(std::string(100, 'a'))), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob first = stream.content;
  const std::size_t image_at = first.rfind(image);
  ASSERT_NE(image_at, Blob::npos);
  ASSERT_EQ(image_at + image.size(), first.size());

  for (const std::size_t length : {1000, 10, 2000}) {
    stream.bytes_written = 0;
    ASSERT_EQ(file.Set(kArtist, Text(std::string(length, 'b'))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_LT(stream.bytes_written, 2 * length + 4096);
    EXPECT_EQ(stream.content.size(), first.size());
    EXPECT_EQ(stream.content.substr(image_at), image);
    const Document reopened(stream.content);
    EXPECT_EQ(reopened.Get(kArtist), "Text " + std::string(length, 'b'));
    EXPECT_EQ(reopened.Get("/image/sof/height"), Document(image).Get("/sof/height"));
  }
}

TEST(KeptLayoutFaults, AReplacedImageReleasesItsOwnBytesAndNoOthers) {
  // Behind the strips lie bytes that only another program reaches.
  const Blob hidden = Pattern(300, 5);
  const Blob old_image = Pattern(40);
  const Blob original =
      BuildTiff({Ifd().Shorts(1, {1}).Strips({old_image})}, Endian::Little, {.images_last = true}) +
      hidden;
  for (const std::size_t new_size : {200U, 20U, 400U}) {
    SCOPED_TRACE(new_size);
    const Document file(original);
    ASSERT_EQ(file.Set("/ifd/image", Bytes8(Pattern(new_size, 9))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(IfdView(file.Content()).Image(), Pattern(new_size, 9));
    EXPECT_EQ(file.Content().substr(original.find(hidden), hidden.size()), hidden);
    EXPECT_EQ(file.Content().find(old_image), Blob::npos);
  }
}

TEST(KeptLayoutFaults, AnAppendedPageLeavesTheLastDirectoryWhereItWas) {
  // Another maker's raw head points at the last directory, its raw IFD.
  const auto build = [](std::uint32_t raw_ifd) {
    return BuildTiff({GrayImage(1), GrayImage(2)}, Endian::Little,
                     {.lead = "RAWX" + Le32(raw_ifd)});
  };
  const IfdView raw = IfdView(build(0)).Next();
  const Blob original = build(raw.Offset());
  const Document file(original);
  const Document other(BuildTiff({GrayImage(3)}));
  ASSERT_EQ(file.Set("/[2]ifd", other.GetValue("/ifd")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  const Blob saved = file.Content();
  // A page set from a value comes without the locations of data that it cannot carry.
  EXPECT_THAT(IfdView(saved).Next().Next().Tags(), ElementsAre(256, 257, 258, 259, 262, 277, 278));
  EXPECT_EQ(IfdView(saved).Next().Offset(), raw.Offset());
  EXPECT_EQ(saved.substr(raw.Offset(), raw.Size() - 4),
            original.substr(raw.Offset(), raw.Size() - 4));
}

/// How many KiB the peak of resident memory rises by when all pages but the first of a file on
/// disk are removed; each has one strip of `strip` bytes at the end of the file.
long PeakRiseOfRemovingPages(std::size_t pages, std::size_t strip) {
  const TempFolder folder;
  const auto path = folder / "big.tif";
  {
    const auto build = [&](std::uint32_t at) {
      std::vector<Ifd> ifds = {GrayImage(1)};
      for (std::size_t i = 0; i < pages; ++i) {
        ifds.push_back(Ifd()
                           .Shorts(0x0100, {1})
                           .Raw(0x0111, kLongField, 1, static_cast<std::uint32_t>(at + i * strip))
                           .Raw(0x0117, kLongField, 1, static_cast<std::uint32_t>(strip)));
      }
      return BuildTiff(ifds);
    };
    const Blob head = build(static_cast<std::uint32_t>(build(0).size()));
    std::ofstream out(path, std::ios::binary);
    out << head;
    out.seekp(static_cast<std::streamoff>(head.size() + pages * strip - 1));
    out.put('x');
  }
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  {
    const Document file = Document::OnDisk(path);
    for (std::size_t i = pages; i > 0; --i) {
      EXPECT_EQ(file.Remove("/[" + std::to_string(i) + "]ifd"), ResultOk);
    }
    EXPECT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Exists("/[1]ifd"), "false");
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  return after.ru_maxrss - before.ru_maxrss;
}

// The zeros that replace removed image data are not held in memory in such amounts.
TEST(KeptLayoutFaults, RemovingALargePageTakesLittleMemory) {
  EXPECT_LT(PeakRiseOfRemovingPages(1, std::size_t{64} << 20), 32 * 1024) << "KiB more at the peak";
}

TEST(KeptLayoutFaults, RemovingManyPagesTakesLittleMemory) {
  EXPECT_LT(PeakRiseOfRemovingPages(64, std::size_t{1} << 20), 32 * 1024) << "KiB more at the peak";
}

TEST(KeptLayoutFaults, AStripOfAllRowsStillLetsARemovedGpsDirectoryGo) {
  // One strip of all rows, as the largest RowsPerStrip says; the second page follows its pixels.
  const Ifd one_strip = GrayImage().Longs(0x0116, {0xFFFFFFFF}).Strips({Pattern(256)});
  const Blob original = BuildTiff({one_strip, WithCameraTags(GrayImage(2))});
  const IfdView page = IfdView(original).Next();
  ASSERT_GT(page.Sub(kGpsTag).Offset(), IfdView(original).Numbers(0x0111).at(0));
  const Blob coordinates = page.Sub(kGpsTag).Value(2);
  const Document file(original);
  ASSERT_EQ(file.Remove("/[1]ifd/gps"), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(Document(file.Content()).Exists("/[1]ifd/gps"), "false");
  EXPECT_EQ(file.Content().find(coordinates), Blob::npos);
}

}  // namespace
}  // namespace cux::test
