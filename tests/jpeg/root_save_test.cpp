/*
 * Tests what a save does to a JPEG's bytes. An edit of equal size is written in place while a
 * longer one rebuilds the file, so several tests run with a make as long as "Zelno" and again with
 * a longer one. Either way the scan and what follows it must come through, and the trailer offset
 * in the maker note must fit the new layout. FaultyStream counts reads and writes and can make
 * them fail, and command-line tools check results from outside. Edits stay in the root when a save
 * fails, so it can be tried again.
 */
#include <gmock/gmock.h>

#include <functional>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

using testing::HasSubstr;

// The maker note's tag for the trailer's offset, counted from the start of the file: its right
// value is the file's size less that of the trailer.
constexpr char kTrailerTag[] = "/$(MAKERNOTE)/{ushort=0xD0}";
/// Farther than the data of any fixture here reaches.
constexpr std::int32_t kFar = 100000;

/// What cjpeg makes of 64 by 48 noisy pixels.
Blob Compressed(const std::string& options = "") {
  // A binary PPM takes three bytes a pixel, here 64 x 48 x 3 = 9216.
  return RunTool("cjpeg " + options + " in", "P6 64 48 255\n" + Pattern(std::size_t{64} * 48 * 3));
}

/// A warning is no failure.
Blob Pixels(const Blob& jpeg) { return RunTool("djpeg in 2>/dev/null || test $? = 2", jpeg); }

// The size counts edits that are not saved yet, so a test can ask for it first and compare it with
// the file's length after the save.
std::uint64_t SizeOf(const Tree& tree) {
  std::uint64_t size = 0;
  Must(tree.Parser().GetSize(&size));
  return size;
}

/// A camera's file whose maker note points at its trailer.
Blob WithTrailer(Endian order = Endian::Little) {
  // The offset is part of the bytes it measures, so the file is built twice. The first pass, with
  // 1 as a filler, yields the length; a Long takes four bytes whatever its value, so the second
  // pass is just as long and the trailer starts where it says.
  const auto jpeg = [&](std::size_t offset) {
    const Ifd note = OwnNote().Longs(0xD0, {static_cast<std::int64_t>(offset)});
    return SmallJpeg(ExifSegment(BuildTiff({WithCameraTags({}, note)}, order)));
  };
  return jpeg(jpeg(1).size()) + SampleTrailer();
}

TEST(JpegSave, AddsExifAndThenEditsItInPlace) {
  const Blob original = Compressed();
  FaultyStream stream(original);
  const Document file{Ref<CuxStream_i>(&stream)};
  Must(file.Set(kJpegMake, Text("Abcde")));
  Must(file.Save());
  const Blob first = stream.content;
  EXPECT_EQ(HeaderSegments(first)[1].payload.substr(0, 4), "Exif");
  EXPECT_EQ(RunTool("identify -format '%[exif:Make]' in", first), "Abcde");
  EXPECT_EQ(Pixels(first), Pixels(original));
  EXPECT_EQ(file.Flags(), "");

  // The counter is set back to leave out the first save. Both makes have five characters, so this
  // save may write no more than the five letters and the ending zero, 6 bytes.
  stream.bytes_written = 0;
  Must(file.Set(kJpegMake, Text("Vwxyz")));
  Must(file.Save());
  EXPECT_EQ(stream.content, Patched(first, first.find("Abcde"), "Vwxyz"));
  EXPECT_LE(stream.bytes_written, 6U);
}

TEST(JpegSave, CarriesAllBehindTheHeaderThrough) {
  const Blob plain = Compressed();
  // The first DQT marker is where the cases insert their bytes. All from the first such marker on
  // must come out of each save unchanged.
  const std::size_t tables = plain.find(Hex("FFDB"));
  const Blob opaque = Segment(0xFFE5, "five") + Segment(0xFFFE, "one") + Segment(0xFFFE, "two");
  const auto before_tables = [&](const Blob& bytes) { return Blob(plain).insert(tables, bytes); };
  // The movie's box states its true length, 4 + 4 + 19990 + 2 = 20000 bytes, and ends in FFD9, so
  // taking the last end marker in the file for the image's would be wrong.
  const std::pair<const char*, Blob> cases[] = {
      {"progressive", Compressed("-progressive")},
      {"restarts", Compressed("-restart 1B")},
      {"fill bytes", before_tables(Blob(3000, '\xFF'))},
      {"stray byte", before_tables(Hex("00"))},
      {"stuffed byte", before_tables(Hex("FF00"))},
      {"restart marker", before_tables(Hex("FFD0"))},
      {"length below 2", before_tables(Hex("FFFE 0000"))},
      {"no end marker", plain.substr(0, plain.size() - 2)},
      {"appended movie", plain + Be32(20000) + "ftyp" + Pattern(19990) + Hex("FFD9")},
      {"opaque segments", before_tables(opaque)},
  };
  for (const auto& [name, original] : cases) {
    const Blob rest = original.substr(original.find(Hex("FFDB")));
    // Listing makes the root go through the header before the edit; without it the save has to
    // deal with segments that nobody asked for.
    for (const bool list_first : {false, true}) {
      SCOPED_TRACE(name + std::string(list_first ? ", listed" : ""));
      const Document file(original);
      // The first make adds an Exif segment, and the second makes that segment grow.
      for (const char* make : {"Short", "Quite a bit longer"}) {
        if (list_first) file.Names("/");
        Must(file.Set(kJpegMake, Text(make)));
        const std::uint64_t size = SizeOf(file);
        EXPECT_EQ(file.SavedAndReopened().Get(kJpegMake), std::string("Text ") + make);
        EXPECT_EQ(file.Content().size(), size);
        EXPECT_TRUE(file.Content().ends_with(rest));
      }
      // The three opaque segments are looked for as one string, so the new Exif must not land
      // between them, nor may their order change.
      EXPECT_EQ(file.Content().find(opaque) == Blob::npos, original.find(opaque) == Blob::npos);
      if (list_first) {
        EXPECT_TRUE(Pixels(file.Content()) == Pixels(original));
      }
    }
  }
}

TEST(JpegSave, EditsTheScanAndItsEnd) {
  const Blob whole = SmallJpeg();
  const Document file(whole.substr(0, whole.size() - 2));
  // The file was opened without its last two bytes, the end marker; an empty value is enough to
  // add it.
  Must(file.Set("/eoi", EmptyValue()));
  EXPECT_EQ(file.SavedAndReopened().Content(), whole);

  for (const std::size_t size : {16, 100000}) {
    const Blob other = SmallJpeg({}, size, 7);
    Must(file.Set("/sos", Document(other).GetValue("/sos")));
    EXPECT_TRUE(FromScanOn(file.SavedAndReopened().Content()) == FromScanOn(other));
  }
}

TEST(JpegSave, RefusesWhatCannotBeWrittenWhole) {
  const Document file(SmallJpeg());
  // A segment's two length bytes count themselves, so its payload can have 65535 - 2 = 65533
  // bytes. One byte more can be set but not saved, and that save must fail before it touches the
  // target or the file itself.
  Must(file.Set("/app5", Bytes8(Pattern(65533))));
  const Blob saved = file.SavedAndReopened().Content();
  EXPECT_TRUE(HeaderSegments(saved).back().payload == Pattern(65533));

  Must(file.Set("/app5", Bytes8(Pattern(65534))));
  const Ref<CuxStream_i> target = MemoryStream("untouched");
  EXPECT_EQ(file.Root().Save(target.Get()), ParseResultTooLarge);
  EXPECT_EQ(ContentOf(*target), "untouched");
  EXPECT_EQ(file.Save(), ParseResultTooLarge);
  EXPECT_TRUE(file.Content() == saved);

  // The segment announces 100 bytes of payload, but the file ends after 50 - 4 = 46 of them. The
  // Make can still be set; it is the save that fails, and the file stays as it was.
  const Blob cut = Hex("FFD8") + JfifSegment() + Segment(0xFFE5, Pattern(100)).substr(0, 50);
  const Document cut_file(cut);
  Must(cut_file.Set(kJpegMake, Text("Acme")));
  EXPECT_EQ(cut_file.Save(), ParseResultBadData);
  EXPECT_EQ(cut_file.Content(), cut);
}

TEST(JpegSave, AnOddMakerNoteIsNoObstacle) {
  // Tag 0xEA1D, the offset schema, holds a Short here and not the SLong of other fixtures. The
  // first save adds a comment and the second swaps it for one of the same length; neither may fail
  // over the note.
  const Ifd exif = Ifd().MakerNote(OwnNote()).Shorts(0xEA1D, {1});
  const Document file(
      SmallJpeg(ExifSegment(BuildTiff({Ifd().Ascii(0x010F, "Zelno").Sub(kExifTag, exif)}))));
  Must(file.Set("/com", Bytes8("a")));
  Must(file.Save());
  Must(file.Set("/com", Bytes8("b")));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/com"), "b");
}

TEST(JpegSave, AnEditInPlaceLeavesAloneWhatADirectoryNobodyReadShares) {
  // The rational at offset 8 of the TIFF data is read by an entry of IFD0 and by one below it.
  constexpr std::uint16_t kTag = 0xC000;
  constexpr char kEdited[] = "/app1/ifd/{ushort=0xC000}";
  // Offset 8 is right behind the TIFF header, where the file's lead puts 72/1. Each case has an
  // entry in another directory that leads to the same eight bytes, directly or after a correction
  // such as 8 + 20 - 20, so writing 300/1 over them would change that entry too.
  const Ifd one = Ifd().Raw(kTag, kRationalField, 1, 8);
  const std::pair<Ifd, const char*> cases[] = {
      {Ifd(one).Sub(kGpsTag, one), "/app1/ifd/gps/{ushort=0xC000}"},
      // The shared value follows on another, the bytes of the header behind its first two.
      {Ifd(one).Sub(kGpsTag,
                    Ifd().Raw(kTag - 1, kUndefinedField, 6, 2).Raw(kTag, kRationalField, 1, 8)),
       "/app1/ifd/gps/{ushort=0xC000}"},
      {Ifd(one).Sub(kExifTag, one), "/app1/ifd/exif/{ushort=0xC000}"},
      {Ifd(one).Sub(kExifTag, Ifd().Sub(kInteropTag, one)),
       "/app1/ifd/exif/interop/{ushort=0xC000}"},
      {WithCameraTags(one, OwnNote().Raw(kTag, kRationalField, 1, 8)),
       "/app1/ifd/exif/makernote/{ushort=0xC000}"},
      // A note that another program moved nearer the header, whose offsets are now too large.
      {Ifd(one)
           .Ascii(0x010F, "Zelno")
           .Sub(kExifTag,
                Ifd().MakerNote(OwnNote().Raw(kTag, kRationalField, 1, 8 + 20), {.moved_by = -20})),
       "/app1/ifd/exif/makernote/{ushort=0xC000}"},
      // A note that was copied out on its own, whose offsets only the offset schema corrects: as
      // they stand, they all lead beyond the data.
      {Ifd(one)
           .Ascii(0x010F, "Zelno")
           .Sub(kExifTag, Ifd()
                              .MakerNote(OwnNote().Raw(kTag, kRationalField, 1, 8 + kFar),
                                         {.moved_by = -kFar, .recorded = 0})
                              .Values(0xEA1D, kSLongField, {-kFar})),
       "/app1/ifd/exif/makernote/{ushort=0xC000}"},
  };
  for (const auto& [ifd, other] : cases) {
    const Document file(
        SmallJpeg(ExifSegment(BuildTiff({ifd}, Endian::Little, {.lead = Le32(72) + Le32(1)}))));
    // The other entry must not be read from this document before the save, as that would open its
    // directory. It is read only from the reopened file.
    Must(file.Set(kEdited, Scalar(VariantType::Rational, Ratio(300, 1))));
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kEdited), "Rational 300/1") << other;
    EXPECT_EQ(saved.Get(other), "Rational 72/1") << other;
  }
}

TEST(JpegSave, ATargetGetsTheEditsAndTheRootKeepsThem) {
  for (const char* make : {"Zelnx", "Zelno and more"}) {
    // With an empty lead the copy goes over a target of 90000 bytes, which must be cut to the
    // copy's length. With "lead" it starts at byte 4, and the bytes in front have to stay.
    for (const Blob& lead : {Blob(), Blob("lead")}) {
      SCOPED_TRACE(make + lead);
      const Document file(WithTrailer());
      Must(file.Set(kJpegMake, Text(make)));
      Must(file.Set("/optionaldata/{uint=3}", Bytes8("VWXYZ")));
      const Ref<CuxStream_i> target = MemoryStream(lead.empty() ? Pattern(90000) : lead);
      Must(target->SetPosition(lead.size()));
      Must(file.Root().Save(target.Get()));
      const Blob copy = file.Written();
      // A save to a target leaves the file's own stream alone and the edits pending, so the save
      // that follows must write the same bytes there.
      EXPECT_EQ(file.Content(), WithTrailer());

      const Document saved = file.SavedAndReopened();
      EXPECT_EQ(saved.Get(kJpegMake), std::string("Text ") + make);
      EXPECT_EQ(saved.GetBytes("/optionaldata/{uint=3}"), "VWXYZ");
      EXPECT_EQ(ContentOf(*target), lead + saved.Content());
      EXPECT_EQ(copy, saved.Content());
    }
  }
}

TEST(JpegSave, RemovingTheWholeFileEmptiesIt) {
  const Document file(SmallJpeg());
  // The removal leaves nothing to read at once, but the stream is emptied only by the save. After
  // that, edits fail with ParseResultNotOpened.
  Must(file.Remove("/"));
  EXPECT_EQ(file.Exists("/"), "false");
  EXPECT_EQ(file.Get("/dqt"), "ParseResultNotFound");
  EXPECT_EQ(file.SavedCopy(), "");
  Must(file.Save());
  EXPECT_EQ(file.Content(), "");
  EXPECT_EQ(file.Set("/com", Bytes8("x")), ParseResultNotOpened);
  EXPECT_EQ(file.Remove("/com"), ParseResultNotOpened);
}

TEST(JpegSave, TheThresholdPicksTheWorkStore) {
  const Document file(SampleJpeg(200000));
  const auto config = As<CuxBaseParseConfig_i>(Ref<CuxRootBlockParse_i>(&file.Root()));
  Must(file.Set(kJpegMake, Text("Zelno and more")));
  const Blob through_memory = file.SavedCopy();

  // SetConfig accepts a threshold of the wrong type, and the save that uses it is what fails. With
  // 0 the save must give the same bytes as with the setting left alone.
  Must(config->SetConfig(kConfigWorkStoreThreshold, Text("none").Get()));
  EXPECT_EQ(file.Save(), ParseResultBadValueType);
  Must(config->SetConfig(kConfigWorkStoreThreshold, Long(0).Get()));
  EXPECT_TRUE(file.SavedAndReopened().Content() == through_memory);
}

TEST(JpegSave, AFullDiskLeavesTheFileAsItWas) {
  FaultyStream stream(WithTrailer());
  // The comment needs 500 + 4 bytes and the stream can grow by only 10. The save must fail with
  // the old content intact, and once the limit is lifted the same pending edits are written.
  stream.max_size = stream.content.size() + 10;
  const Document file{Ref<CuxStream_i>(&stream)};
  Must(file.Set("/com", Bytes8(Pattern(500))));
  const Blob expected = file.SavedCopy();
  EXPECT_EQ(file.Save(), ResultWriteFailed);
  EXPECT_EQ(stream.content, WithTrailer());

  stream.max_size = FaultyStream::kNever;
  Must(file.Save());
  EXPECT_EQ(stream.content, expected);
}

TEST(JpegSave, NoFailedReadOrWriteEndsInAWrongFile) {
  const Blob original = MultiPictureJpeg(Segment(kApp1, HeaderSegments(WithTrailer())[0].payload),
                                         {{kMpVga, SmallJpeg({}, 64)}}) +
                        SampleTrailer();
  const auto factory = New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
  // Opens, edits and saves, and returns false when the open fails or a step fails twice in a row.
  const auto edit_and_save = [&](FaultyStream& stream, const char* make) {
    Ref<CuxRootBlockParse_i> root;
    if (Failed(factory->ParseStream(&stream, root.Put()))) return false;
    const Document file(root, nullptr);
    // Each step is tried a second time, when the stream works again.
    const std::function<Result()> steps[] = {[&] { return file.Set(kJpegMake, Text(make)); },
                                             [&] { return file.Save(); }};
    return std::ranges::all_of(
        steps, [](const auto& step) { return Succeeded(step()) || Succeeded(step()); });
  };
  for (const char* make : {"Zelnx", "Zelno and more"}) {
    FaultyStream sound(original);
    ASSERT_TRUE(edit_and_save(sound, make));
    // The sound run counts the calls. With 40 reads and 5 writes, runs 0 to 39 would fail one read
    // each and runs 40 to 44 writes 0 to 4, so each call gets its turn to fail.
    for (std::uint64_t n = 0; n < sound.reads + sound.writes; ++n) {
      FaultyStream stream(original);
      const bool is_read = n < sound.reads;
      (is_read ? stream.failing_read : stream.failing_write) = is_read ? n : n - sound.reads;
      // A run that succeeds, if only at the second try, must match the sound one. One that gives
      // up after a failed read must leave the original; after a failed write that is not made
      // good, the content is not compared.
      if (edit_and_save(stream, make)) {
        EXPECT_TRUE(stream.content == sound.content) << make << n;
      } else if (is_read) {
        EXPECT_TRUE(stream.content == original) << make << n;
      }
    }
  }
}

TEST(JpegTrailer, TheMakerNoteFollowsIt) {
  for (const Endian order : {Endian::Little, Endian::Big}) {
    const Document file(WithTrailer(order));
    for (const char* make : {"Zelno and more", "Zelno and much, much more"}) {
      Must(file.Set(kJpegMake, Text(make)));
      const Document saved = file.SavedAndReopened();
      const Blob content = saved.Content();
      // The scan and the trailer are the same bytes in both fixtures whatever the byte order of
      // the Exif, so the little-endian one serves for both.
      EXPECT_TRUE(content.ends_with(FromScanOn(WithTrailer())));
      const std::string offset = "Long " + std::to_string(content.size() - SampleTrailer().size());
      EXPECT_EQ(saved.Get(kTrailerTag), offset);
      // The open document has to show the new offset as well, not just the reopened one.
      EXPECT_EQ(file.Get(kTrailerTag), offset);
    }
  }
}

TEST(JpegTrailer, RemovingItKeepsTheScanAndClearsTheMakerNote) {
  // With a save in between, the removal is written alone and sets the offset to 0. Without it, the
  // removal and the longer make go into one save, and the end must be the same.
  for (const bool save_between : {false, true}) {
    const Document file(WithTrailer());
    Must(file.Remove("/optionaldata"));
    if (save_between) {
      EXPECT_EQ(file.SavedAndReopened().Get(kTrailerTag), "Long 0");
    }
    Must(file.Set(kJpegMake, Text("Zelno and more")));
    EXPECT_EQ(file.SavedAndReopened().Get(kTrailerTag), "Long 0");
    EXPECT_EQ(FromScanOn(file.Content()), FromScanOn(SmallJpeg()));
  }
}

/// A camera's file with a trailer, whose Exif directory holds `note` as `form` says, and the
/// offset schema `schema` when its type is given.
Blob CameraWithTrailer(const Ifd& note, const Ifd::NoteForm& form = {},
                       std::string_view make = "Zelno", std::uint16_t schema_type = 0,
                       std::int64_t schema = 8) {
  Ifd exif;
  // Tag 0x9000 gives a test something to read that opens the Exif directory without going to the
  // note.
  exif.Data(0x9000, "0230").MakerNote(note, form);
  if (schema_type != 0) exif.Values(0xEA1D, schema_type, {schema});
  const Ifd ifd = Ifd().Ascii(0x010F, make).Shorts(0x0112, {1}).Sub(kExifTag, exif);
  return SmallJpeg(ExifSegment(BuildTiff({ifd}))) + SampleTrailer();
}

TEST(JpegTrailer, AnEditInPlaceReadsTheOffsetAsTheParsersWould) {
  // While nobody has opened the Exif directory, a save in place reads the note's offset from the
  // records; once it is open, from the parsers. The two must agree on every kind of note.
  const Ifd stale = OwnNote().Longs(0xD0, {1234});
  const Ifd no_texts = Ifd().Shorts(1, {6}).Longs(0xD0, {1234});
  struct Case {
    const char* name;
    Blob file;
    bool patched;
  };
  const Case cases[] = {
      {"the maker's note", CameraWithTrailer(stale), true},
      {"a moved note", CameraWithTrailer(stale, {.moved_by = 20}), true},
      {"a note without footer in the other order",
       CameraWithTrailer(stale, {.footer = false, .order = Endian::Big}), true},
      {"an offset schema", CameraWithTrailer(stale, {}, "Zelno", kSLongField), true},
      // Where the footer records no offset, the schema tells where the values lie.
      {"a note copied out on its own",
       CameraWithTrailer(stale, {.moved_by = -kFar, .recorded = 0}, "Zelno", kSLongField, -kFar),
       true},
      {"an offset schema that leads beyond the data",
       CameraWithTrailer(stale, {.recorded = 0}, "Zelno", kSLongField, kFar), false},
      {"a repeated tag",
       CameraWithTrailer(OwnNote().AsGiven().Longs(0xD0, {1234}).Longs(0xD0, {5})), true},
      {"another maker's note", CameraWithTrailer(stale, {}, "Other Inc"), false},
      {"an offset schema of another type", CameraWithTrailer(stale, {}, "Zelno", kShortField),
       false},
      {"a note that no text shows for the maker's", CameraWithTrailer(no_texts, {.footer = false}),
       false},
      {"a Short", CameraWithTrailer(OwnNote().Shorts(0xD0, {1234})), false},
      {"two Longs", CameraWithTrailer(OwnNote().Longs(0xD0, {1234, 5})), false},
      {"a zero", CameraWithTrailer(OwnNote().Longs(0xD0, {0})), false},
  };
  for (const auto& [name, original, patched] : cases) {
    const std::string trailer_start =
        "Long " + std::to_string(original.size() - SampleTrailer().size());
    // Read through a document of its own, so that the ones under test have not opened the note.
    // Where patched is false the tag must still read like this after the save.
    const std::string before = Document(original).Get(kTrailerTag);
    std::vector<Blob> saved;
    // The second pass has the parsers open the Exif directory first. Both then change tag 0x0112
    // from 1 to 6, a Short for a Short, so the file keeps its size, and equal bytes show that both
    // ways understand the note alike.
    for (const bool opened : {false, true}) {
      const Document file(original);
      if (opened) {
        EXPECT_EQ(file.Get("/$(EXIF)/{ushort=0x9000}"), "Undefined[48,50,51,48]");
      }
      Must(file.Set("/$(IFD)/{ushort=0x0112}", Short(6)));
      Must(file.Save());
      saved.push_back(file.Content());
    }
    EXPECT_TRUE(saved[0] == saved[1]) << name;
    EXPECT_EQ(Document(saved[0]).Get(kTrailerTag), patched ? trailer_start : before) << name;
    EXPECT_EQ(saved[0].size(), original.size()) << name;
  }
}

TEST(JpegTrailer, AnOffsetEditedBeforeAnEditInPlaceIsSetRight) {
  const Blob original = CameraWithTrailer(OwnNote().Longs(0xD0, {1234}));
  const Document file(original);
  // An offset set by hand does not last: the save writes the trailer's true start over both the
  // 1234 in the file and this pending 99.
  Must(file.Set(kTrailerTag, Long(99)));
  Must(file.Set("/$(IFD)/{ushort=0x0112}", Short(6)));
  EXPECT_EQ(file.SavedAndReopened().Get(kTrailerTag),
            "Long " + std::to_string(original.size() - SampleTrailer().size()));
}

TEST(JpegTrailer, AnOffsetThatLeadsToNoneIsClearedInPlace) {
  const Ifd note = OwnNote().Longs(0xD0, {1234});
  const Blob original = SmallJpeg(ExifSegment(BuildTiff({WithCameraTags({}, note)})));
  // The same size is written in place; the longer make rebuilds the file, which appends no
  // trailer and so has no offset to give.
  for (const auto& [make, offset] :
       {std::pair{"Zelno", "Long 0"}, {"Zelno and more", "Long 1234"}}) {
    const Document file(original);
    Must(file.Set(kJpegMake, Text(make)));
    EXPECT_EQ(file.SavedAndReopened().Get(kTrailerTag), offset) << make;
  }
}

TEST(JpegTrailer, IsAddedAndTakenAwayBehindAnUntouchedImage) {
  const Blob original = Compressed();
  const Document file(original);
  // Setting one record creates the whole trailer behind the end marker. The original must remain
  // the start of the file through this, and removing the trailer at the end must give back exactly
  // its bytes.
  Must(file.Set("/optionaldata/{uint=3}", Bytes8("ABCDE")));
  EXPECT_EQ(file.Set("/optionaldata/{uint=256}", Bytes8("x")), ParseResultOutOfRange);
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/optionaldata/{uint=3}"), "ABCDE");
  EXPECT_EQ(file.Content().size(), original.size() + 105);
  EXPECT_TRUE(file.Content().starts_with(original));
  EXPECT_TRUE(file.Content().ends_with(Hex("0000 FFD9")));

  Must(file.Set("/optionaldata", Bytes8(SampleTrailer())));
  EXPECT_EQ(file.SavedAndReopened().Content(), original + SampleTrailer());
  Must(file.Set("/optionaldata/{uint=245}/{uint=3}", Bytes8("0123456789")));
  EXPECT_EQ(file.SavedAndReopened().Content().size(), original.size() + SampleTrailer().size() + 2);

  Must(file.Remove("/optionaldata"));
  EXPECT_EQ(file.SavedAndReopened().Content(), original);
}

TEST(JpegSave, AFileOnDiskFaresAsOneInMemory) {
  const Blob original = SampleJpeg(20000) + SampleTrailer();
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("camera.jpg", original);
  const Document on_disk = Document::OnDisk(path);
  const Document in_memory(original);
  const std::pair<const char*, Value> edits[] = {
      {kJpegMake, Text("Zelnx")},          {kJpegMake, Text("Zelno and more")},
      {"/app1/xmp/xmp:Rating", Text("5")}, {"/optionaldata/{uint=3}", Bytes8("A")},
      {"/com", Bytes8(Pattern(5000))},
  };
  // The edits build on each other with a save after each: the first keeps the make's length and
  // the second makes it longer. The file on disk is read while its document is still open, so each
  // save must have put all its bytes there.
  for (const auto& [where, value] : edits) {
    for (const Document* file : {&on_disk, &in_memory}) {
      Must(file->Set(where, value));
      Must(file->Save());
    }
    EXPECT_EQ(on_disk.Get(where), in_memory.Get(where)) << where;
    EXPECT_TRUE(ReadFile(path) == in_memory.Content()) << where;
  }
}

TEST(JpegSave, ADirectoryThatNobodyAskedForIsReadWhereTheSaveMovedIt) {
  // A comment in front of the Exif data moves it as it grows; nobody has asked for the thumbnail's
  // directory when that happens.
  const Ifd thumbnail = Ifd().Shorts(0x0103, {6}).Thumbnail(SmallJpeg({}, 64, 2));
  const Blob original =
      SmallJpeg(Segment(0xFFFE, "short") + ExifSegment(BuildTiff({WithCameraTags(), thumbnail})));
  constexpr const char* kCompression = "/app1/[1]ifd/{ushort=0x0103}";
  constexpr const char* kThumbnailPaths[] = {kCompression, "/app1/[1]ifd/{ushort=0x0201}",
                                             "/app1/[1]ifd/{ushort=0x0202}"};
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("moved.jpg", original);
  for (const bool on_disk : {false, true}) {
    SCOPED_TRACE(on_disk ? "on disk" : "in memory");
    const Document file = on_disk ? Document::OnDisk(path) : Document(original);
    const auto saved = [&] { return on_disk ? ReadFile(path) : file.Content(); };
    EXPECT_EQ(file.Get(kJpegMake), "Text Zelno");
    // The comment grows from 5 bytes to 5000 and pushes the Exif back by 4995, which is why the
    // check below can ask for more than 4000.
    Must(file.Set("/com", Bytes8(Pattern(5000))));
    Must(file.Save());
    ASSERT_GT(saved().find("Exif"), original.find("Exif") + 4000);

    const Document reopened(saved());
    EXPECT_EQ(reopened.Get(kCompression), "Short 6");
    // The document that stayed open must find the thumbnail's directory at its new place and agree
    // with a fresh one. The edit that follows has to land there too, not at the old position.
    for (const char* where : kThumbnailPaths) EXPECT_EQ(file.Get(where), reopened.Get(where));
    Must(file.Set(kCompression, Short(1)));
    Must(file.Save());
    EXPECT_EQ(Document(saved()).Get(kCompression), "Short 1");
    EXPECT_EQ(Document(saved()).Get(kJpegMake), "Text Zelno");
  }
}

TEST(JpegSave, OtherProgramsReadWhatWasAdded) {
  const Blob original = Compressed();
  const TempFolder folder;
  // The name says .bmp while the file holds a JPEG, so opening has to go by the content.
  const std::filesystem::path path = folder.Add("x.bmp", original);
  {
    const Document file = Document::OnDisk(path);
    EXPECT_EQ(file.Get("/sof/width"), "Short 64");
    Must(file.Set("/$(XMP)/<xmpalt>dc:title/{'x-default'}", Text("Harbour")));
    Must(file.Set("/$(XMP)/<xmpseq>dc:creator", Texts({"Ann", "Bob"})));
    Must(file.Set("/$(XMP)/<xmpseq>xmpMM:History/{uint=1}/stEvt:action", Text("saved")));
    Must(file.Set("/$(IIM)/{ushort=120}", Text("A caption")));
    // A chunk has room for 65533 - 14 = 65519 bytes of profile, so 150000 bytes need at least
    // three segments, which the other program has to join again.
    Must(file.Set("/app2/icc", Bytes8(Pattern(150000))));
    Must(file.Save());
    // Array items count from 1. Two creators are there already, so item 3 appends one.
    Must(file.Set("/$(XMP)/<xmpseq>dc:creator/{uint=3}", Text("Cyd")));
    Must(file.Save());
  }
  const Blob saved = ReadFile(path);
  EXPECT_THAT(RunTool("exempi -R -x in", saved),
              testing::AllOf(HasSubstr(">Harbour<"), HasSubstr(">Cyd<"), HasSubstr("saved")));
  EXPECT_EQ(RunTool("identify -format '%[IPTC:2:120]' in", saved), "A caption");
  EXPECT_TRUE(RunTool("convert in icc:-", saved) == Pattern(150000));
  EXPECT_TRUE(Pixels(saved) == Pixels(original));
}

}  // namespace
}  // namespace cux::test
