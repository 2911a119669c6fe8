/*
 * Checks that saving an edited TIFF or TIFF-based raw file yields the expected bytes, whether the
 * edit goes in place, is appended, or leads to a rebuild. Most tests build a file in memory, open
 * it as a Document, edit it by path, save it, and then compare raw bytes and reopened values.
 * Saved() is the shared checkpoint: it saves over the source and requires the other ways of
 * writing to agree. Builders often run twice, first with zero offsets to measure the layout and
 * then with real ones, which works because an offset takes the same room whatever its value. Fault
 * injection, deliberately overlapping values and external image tools cover what the round trips
 * cannot show.
 */
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

// Paths that start with /ifd need a bare TIFF, while the $(...) queries search for their directory
// and so work for a TIFF inside a JPEG too.
constexpr const char* kModel = "/ifd/{ushort=0x0110}";
constexpr const char* kTrailerOffset = "/$(MAKERNOTE)/{ushort=0xD0}";
constexpr const char* kRawOffset = "/$(MAKERNOTE)/{ushort=0x81}";
// Eight characters and a closing zero make nine bytes. The samples' own model has the same length
// and differs in one byte, so this edit can stay in place.
constexpr const char* kSameSize = "Zelno Z2";
constexpr const char* kLonger = "A model with a longer name";

// The text form in which Document::Get reports a single LONG, so offsets can be compared as
// strings.
std::string LongText(std::size_t number) { return "Long " + std::to_string(number); }

/// A file whose maker note points at its trailer.
Blob WithTrailer(const Blob& trailer, Endian order = Endian::Little) {
  // The offset goes in as a LONG of fixed width, so the size of the file does not depend on it.
  const auto build = [&](std::int64_t offset) {
    return BuildTiff({WithCameraTags(GrayImage(), OwnNote().Longs(0xD0, {offset}))}, order);
  };
  // The first build, with offset 0, is only measured. Its size is where the appended trailer
  // starts, and the second build stores that number.
  return build(std::ssize(build(0))) + trailer;
}

std::vector<Blob> EveryFormat() {
  // The list mixes both byte orders, files with and without a trailer, and raw images that lie
  // last or not. Loops over it therefore meet different save paths with the same edit.
  return {SampleTiff(), WithTrailer(SampleTrailer(), Endian::Big),
          SampleZr2(true) + SampleTrailer(), SampleZr2(false),
          SampleTiffRaw(SmallJpeg()) + SampleTrailer()};
}

/// Saves over the source, and checks that every other way of writing gives the same.
Blob Saved(const Document& file) {
  // The size is asked for before anything is written, so the later comparison with the copy tests
  // a prediction and not a measurement.
  std::uint64_t size = 0;
  Must(file.Root().GetSize(&size));
  const Blob before = file.Content();
  const Blob copy = file.SavedCopy();
  EXPECT_EQ(file.Written(), copy);
  // Writing to other targets must leave the source as it was. Otherwise the in-place save below
  // would start from a different file.
  EXPECT_EQ(file.Content(), before);
  EXPECT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content(), copy);
  EXPECT_EQ(size, copy.size());
  // A successful save clears the pending state, and writing once more must then reproduce the same
  // bytes.
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Written(), copy);
  return copy;
}

TEST(TiffSave, OneRootSavesAgainAndAgain) {
  for (const Blob& original : EveryFormat()) {
    const Document file(original);
    // The names come from a second document, so `file` itself has not been walked when its first
    // save runs.
    const std::string children = Document(original).Names("/");
    // Without an edit, a save must reproduce the input byte for byte.
    EXPECT_EQ(Saved(file), original);
    // The lengths run 8, 26, 5 and 32 characters, so the same root goes through an edit of equal
    // size, a growing one, a shrinking one and another growing one, each on top of the previous
    // save.
    for (const char* model : {kSameSize, kLonger, "Short", "Even longer than the longer name"}) {
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      const Document reopened(Saved(file));
      EXPECT_EQ(reopened.Get(kModel), std::string("Text ") + model);
      EXPECT_EQ(reopened.Names("/"), children);
      // The id stays the same under all four names, so a changed model text must not change how
      // the camera is identified.
      EXPECT_EQ(reopened.Root().GetModelId(), 0x80000001u);
      EXPECT_EQ(file.GetBytes("/ifd/image"), Pattern(256));
      // Read through the independent view as well, so a strip offset that only the library itself
      // would resolve does not pass.
      EXPECT_EQ(IfdView(file.Content()).Image(), Pattern(256));
    }
  }
}

TEST(TiffSave, SameSizeEditWritesOnlyItsBytes) {
  for (const Blob& original : EveryFormat()) {
    FaultyStream stream(original);
    // The document works on a stream that lives on the stack. The stream is declared first so that
    // it is destroyed after the document that refers to it.
    const Document file{Ref<CuxStream_i>(&stream)};
    ASSERT_EQ(file.Set(kModel, Text(kSameSize)), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    // Comparing contents alone would not reveal a full rewrite with equal bytes, which is why the
    // count of written bytes is checked too. Nine is the whole value, eight characters and the
    // zero.
    EXPECT_EQ(CountDifferences(stream.content, original), 1u);
    EXPECT_LE(stream.bytes_written, 9u);
  }
}

TEST(TiffSave, TargetIsWrittenFromItsPositionAndCutOnlyAtZero) {
  for (const Blob& original : EveryFormat()) {
    for (const char* model : {kSameSize, kLonger}) {
      const Document file(original);
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      const Blob expected = file.SavedCopy();
      // The filler is twice as long as the saved file, so bytes left standing behind the written
      // part show up.
      const Blob filler = Pattern(2 * expected.size());
      // Zero stands for a save that owns the whole target, and 7 for one that writes into the
      // middle of other data.
      for (const std::uint64_t start : {0u, 7u}) {
        const auto target = MemoryStream(filler);
        Must(target->SetPosition(start));
        ASSERT_EQ(file.Root().Save(target.Get()), ResultOk);
        std::uint64_t position = 0;
        Must(target->GetPosition(&position));
        // The save must put the position back to where it found it, not leave it at the end of
        // what it wrote.
        EXPECT_EQ(position, start);
        // From 0 the target is cut to the length of the saved file. From 7 the seven bytes in
        // front and the filler behind must both survive.
        EXPECT_EQ(ContentOf(*target), start == 0 ? expected : Patched(filler, start, expected));
      }
    }
  }
}

/// Edits a file and saves it with the stream that `sabotage` has prepared. Returns whether that
/// save failed, which must have left the file as it was and the root able to try again.
template <class Sabotage>
bool FailsHarmlessly(const Blob& original, const char* model, Sabotage sabotage) {
  // Two documents get the same edits. `sound` works on an ordinary stream and supplies the bytes
  // that `file` must reach in the end, whether or not its first save fails.
  FaultyStream stream(original);
  const Document file{Ref<CuxStream_i>(&stream)};
  const Document sound(original);
  for (const Document* document : {&file, &sound}) {
    Must(document->Set(kModel, Text(model)));
    // The added record of 100 bytes makes the file grow even when the model keeps its size, so one
    // spare byte on the disk is never enough.
    Must(document->Set("/optionaldata/{uint=9}", Bytes8(Pattern(100))));
  }
  // The stream is spoiled only after opening and editing, so the failure can hit nothing but the
  // save.
  sabotage(stream);
  const bool failed = Failed(file.Save());
  // A save has to fail exactly when the chosen read was reached or the size was limited. This
  // catches both an error that is swallowed and one reported for no reason.
  EXPECT_EQ(failed, stream.reads > stream.failing_read || stream.max_size != FaultyStream::kNever);
  if (failed) {
    EXPECT_EQ(stream.content, original);
    // Lifting both limits lets the same document try again, which proves that the failed attempt
    // did not use up or damage its pending edits.
    stream.max_size = stream.failing_read = FaultyStream::kNever;
    EXPECT_EQ(file.Save(), ResultOk);
  }
  EXPECT_EQ(stream.content, sound.SavedCopy());
  return failed;
}

TEST(TiffSave, FailedReadOrFullDiskLosesNothing) {
  for (const Blob& original : EveryFormat()) {
    for (const char* model : {kSameSize, kLonger}) {
      FailsHarmlessly(original, model, [&](FaultyStream& s) { s.max_size = original.size() + 1; });
      std::uint64_t n = 0;
      // The counter is captured by reference and grows with each call: the first run fails the
      // first read of the save, the next run the second, and so on. The loop ends when a save
      // needs fewer reads than that and succeeds, so each read of the save has failed once by
      // then.
      const auto fail_next_read = [&](FaultyStream& s) { s.failing_read = s.reads + n++; };
      while (FailsHarmlessly(original, model, fail_next_read)) ASSERT_FALSE(HasFailure()) << n;
    }
  }
}

TEST(TiffSave, FileWithSubIfdsTakesAGrowingEdit) {
  // 330 is 0x014A, the SubIFDs tag, whose directory is carried along but not opened.
  const Blob original = BuildTiff({WithCameraTags(GrayImage()).Sub(330, GrayImage(2))});
  const IfdView page(original);
  const Document file(original);
  ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
  const Blob saved = Saved(file);
  // The edit may give up only the two listed ranges, the old page directory and the old model
  // text. The rest of the original must stay at its place, because offsets in the unopened
  // directory still point there.
  EXPECT_EQ(saved.substr(0, original.size()),
            KeptBytes(original, saved,
                      {{page.Offset(), page.Size()},
                       {page.ValueOffset(0x0110), page.Value(0x0110).size()}}));
  const IfdView reduced = IfdView(saved).Sub(330);
  // The entry is copied with its old number, so it is right only as long as the directory has not
  // moved.
  EXPECT_EQ(reduced.Offset(), page.Sub(330).Offset());
  EXPECT_EQ(reduced.Image(), Pattern(256, 2));
  EXPECT_EQ(Document(saved).Get(kModel), std::string("Text ") + kLonger);

  ASSERT_EQ(file.Set(kModel, Text("Same length as the longer one")), ResultOk);
  // The file had no trailer so far, and earlier saves have already put data at its end. The new
  // trailer must still come last.
  ASSERT_EQ(file.Set("/optionaldata", Bytes8(SampleTrailer())), ResultOk);
  EXPECT_TRUE(Saved(file).ends_with(SampleTrailer()));
}

constexpr std::uint16_t kSubIfdsTag = 0x014A;
constexpr std::uint16_t kGlobalParametersTag = 0x0190;
constexpr std::uint16_t kQuantizationTablesTag = 0x0207;
constexpr std::uint16_t kDcTablesTag = 0x0208;
// An entry for five bytes whose offset the tests aim at data that belongs to something else, so
// that editing it in place would damage that data.
constexpr std::uint16_t kSharedTag = 0xC000;
constexpr const char* kShared = "/$(IFD)/{ushort=0xC000}";

/// Old-style JPEG tables: 64 elements, or 16 counts of codes and then the 12 codes they count.
Blob QuantizationTable() { return Pattern(64, 7); }
// The sixteen counts add up to 12 (1 + 5 + six ones), so the table is 16 + 12 = 28 bytes long. A
// reader has to sum the counts to know where it ends.
Blob HuffmanTable() {
  return Hex("00 01 05 01 01 01 01 01 01 00 00 00 00 00 00 00") + Pattern(12, 8);
}
// Relative to the start, the quantization table takes bytes 0 to 63, "spare" 64 to 68, the Huffman
// table 69 to 96, and "after" begins at 97. The two words belong to no table.
Blob JpegTables() { return QuantizationTable() + "spare" + HuffmanTable() + "after"; }

/// A page that points at what the library carries but does not open: two SubIFDs, one with a value,
/// strips and a SubIFD of its own, a GlobalParametersIFD, a directory that an Exif entry of type
/// IFD points at, and old-style JPEG tables, which lie at `tables` behind the TIFF data. The entry
/// 0xC000 holds the five bytes at `shared`.
Blob WithUnopenedData(std::uint32_t shared, std::uint32_t tables) {
  const Ifd reduced = GrayImage(2)
                          .Ascii(0x010E, "reduced image")
                          .Sub(kSubIfdsTag, Ifd().Ascii(0x010E, "deepest down"));
  // The tag 0xC001 says nothing about directories; only the field type IFD tells that the entry
  // points at one.
  const Ifd exif = Ifd().Sub(0xC001, Ifd().Ascii(0x010E, "private directory"), kIfdField);
  const Ifd page = GrayImage()
                       .Sub(kExifTag, exif)
                       .Subs(kSubIfdsTag, {reduced, Ifd().Shorts(0x0100, {4})}, kIfdField)
                       .Sub(kGlobalParametersTag, Ifd().Ascii(0x010E, "global parameters"))
                       .Raw(kQuantizationTablesTag, kLongField, 1, tables)
                       .Raw(kDcTablesTag, kLongField, 1, tables + 69)
                       .Raw(kSharedTag, kUndefinedField, 5, shared);
  return BuildTiff({page}) + JpegTables();
}

TEST(TiffSave, SameSizeEditOverDataThatIsNotOpenedMovesTheValue) {
  // This build only serves to look up positions. The final one has the same layout, since just the
  // numbers in three entries differ.
  const Blob draft = WithUnopenedData(0, 0);
  const auto tables = static_cast<std::uint32_t>(draft.size() - JpegTables().size());
  const IfdView page(draft);
  const Ifd::Numbers subs = page.Numbers(kSubIfdsTag);
  // `shared` is where the five bytes lie and `moved` whether the edit must put them elsewhere. For
  // the tables the limits are exact: tables + 59 covers bytes 59 to 63, the last five of the
  // quantization table, while tables + 64 touches only "spare". Likewise 69 + 23 covers bytes 92
  // to 96, the end of the Huffman table, and 69 + 28 is 97, the start of "after".
  const struct {
    std::size_t shared;
    bool moved;
  } cases[] = {
      {page.ValueOffset(kSubIfdsTag), true},
      {static_cast<std::size_t>(subs.at(0)), true},
      // The link of the second SubIFD, which holds one record.
      {static_cast<std::size_t>(subs.at(1)) + 2 + 12, true},
      {draft.find("reduced image"), true},
      {draft.find(Pattern(256, 2)) + 100, true},
      {draft.find("deepest down"), true},
      {draft.find("global parameters"), true},
      {draft.find("private directory"), true},
      // The ends of the two tables, and the bytes right behind them.
      {tables + 59, true},
      {tables + 64, false},
      {tables + 69 + 23, true},
      {tables + 69 + 28, false},
  };
  const std::vector<Blob> unopened = {"reduced image",     "deepest down",  "global parameters",
                                      "private directory", Pattern(256, 2), JpegTables()};
  for (const auto& [shared, moved] : cases) {
    const Blob tiff = WithUnopenedData(static_cast<std::uint32_t>(shared), tables);
    // Inside a JPEG the offsets count from the start of the TIFF data, not of the file, so both
    // forms are needed to catch a mix-up of the two.
    for (const Blob& original : {tiff, SmallJpeg(ExifSegment(tiff))}) {
      SCOPED_TRACE(shared);
      const Document file(original);
      ASSERT_EQ(file.Set(kShared, Bytes8("12345")), ResultOk);
      ASSERT_EQ(file.Save(), ResultOk);
      EXPECT_EQ(Document(file.Content()).GetBytes(kShared), "12345");
      if (!moved) {
        // Nothing else owns these bytes, so the edit must overwrite them where they are and change
        // nothing besides. For the bare TIFF the find gives 0.
        EXPECT_EQ(file.Content(), Patched(original, original.find(tiff) + shared, "12345"));
        continue;
      }
      for (const Blob& part : unopened) {
        // Equal positions mean that the part is both intact and unmoved, as the unopened entries
        // keep their old offsets.
        EXPECT_EQ(file.Content().find(part), original.find(part));
      }
    }
  }
}

TEST(TiffSave, UnopenedDataBeyondTheBoundsKeepsEveryByteWhereItIs) {
  // With the twelve wraps, thirteen directories hang below the page, one inside the other, which
  // is deeper than the library follows.
  Ifd nested = Ifd().Ascii(0x010E, "far down");
  for (int level = 0; level < 12; ++level) nested = Ifd().Sub(kSubIfdsTag, nested);
  const auto build = [&](std::uint32_t shared) {
    return BuildTiff(
               {GrayImage().Sub(kSubIfdsTag, nested).Raw(kSharedTag, kUndefinedField, 5, shared)}) +
           "spare";
  };
  // The last five bytes are the word "spare". No directory reaches them except through the shared
  // entry, yet the value must not be overwritten there.
  const Blob original = build(static_cast<std::uint32_t>(build(0).size() - 5));
  const Document file(original);
  ASSERT_EQ(file.Set(kShared, Bytes8("12345")), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  // Any byte may be what the unopened directories reach, so none is released.
  EXPECT_EQ(file.Content().substr(0, original.size()), KeptBytes(original, file.Content(), {}));
  EXPECT_EQ(Document(file.Content()).GetBytes(kShared), "12345");
}

TEST(TiffSave, MalformedUnopenedDataLeavesAnEditInPlace) {
  // `add` hangs the broken data on a page, and `locate` finds the offset it needs in a first
  // build. `tail` is appended behind "spare" for the cases that must run out of data at the very
  // end. Cases that leave out the last two members get a null `locate` and an empty `tail`.
  const struct {
    Ifd (*add)(Ifd page, std::uint32_t target);
    /// Where `target` points, found in a first build; none when null.
    std::uint32_t (*locate)(const Blob& draft);
    Blob tail;
  } cases[] = {
      // Beyond the data, and an array of offsets that runs beyond it.
      {[](Ifd page, std::uint32_t) { return page.Raw(kSubIfdsTag, kLongField, 1, 0xFFFFFFF0); }},
      {[](Ifd page, std::uint32_t) { return page.Raw(kSubIfdsTag, kLongField, 1 << 30, 8); }},
      // A SubIFD that is its own SubIFD and its own successor.
      {[](Ifd page, std::uint32_t itself) {
         // The directory names itself both as its SubIFD and as its next directory, so a walk
         // without a guard would not end.
         return page.Sub(
             kSubIfdsTag,
             Ifd().Ascii(0x010E, "loops").Raw(kSubIfdsTag, kIfdField, 1, itself).Link(itself));
       },
       [](const Blob& draft) { return IfdView(draft).Sub(kSubIfdsTag).Offset(); }},
      // Records, strips and a Huffman table that the data cuts short.
      {[](Ifd page, std::uint32_t end) { return page.Raw(kSubIfdsTag, kLongField, 1, end); },
       [](const Blob& draft) { return static_cast<std::uint32_t>(draft.size() - 2); },
       Hex("FF FF")},
      {[](Ifd page, std::uint32_t) {
        // The strip starts at 8 and claims 0xFFFFFFF0 bytes. The sum, 0xFFFFFFF8, still fits in 32
        // bits but lies far behind the end of the data.
        return page.Sub(kSubIfdsTag, Ifd().Longs(0x0111, {8}).Longs(0x0117, {0xFFFFFFF0}));
      }},
      {[](Ifd page, std::uint32_t end) { return page.Raw(kDcTablesTag, kLongField, 1, end); },
       [](const Blob& draft) { return static_cast<std::uint32_t>(draft.size() - 2); },
       Hex("01 01")},
  };
  // The two-byte tails are read as a start without a rest: FF FF as a directory with 65535 records
  // and none behind it, and 01 01 as the first two of the sixteen counts of a Huffman table.
  for (const auto& c : cases) {
    const auto build = [&](std::uint32_t shared, std::uint32_t target) {
      return BuildTiff({c.add(GrayImage().Raw(kSharedTag, kUndefinedField, 5, shared), target)}) +
             "spare" + c.tail;
    };
    const Blob draft = build(0, 0);
    // The word "spare" lies right in front of the tail, so its five letters start at the size less
    // the tail less 5.
    const auto shared = static_cast<std::uint32_t>(draft.size() - c.tail.size() - 5);
    const Blob original = build(shared, c.locate ? c.locate(draft) : 0);
    SCOPED_TRACE(&c - cases);
    const Document file(original);
    ASSERT_EQ(file.Set(kShared, Bytes8("12345")), ResultOk);
    EXPECT_EQ(file.Save(), ResultOk);
    // Unlike directories nested too deep, pointers that lead to nothing readable do not reserve
    // the file, so the edit is written in place.
    EXPECT_EQ(file.Content(), Patched(original, shared, "12345"));
  }
}

TEST(TiffSave, AValueThatLiesInAnotherPartIsNotChangedThere) {
  const Blob jpeg = SmallJpeg();
  // `value` is where the five bytes of entry 0xC000 lie and `image` what the maker note gives as
  // the offset of the raw image.
  const auto build = [&](std::size_t value, std::size_t image) {
    const Ifd first = WithCameraTags({}, OwnNote().Longs(0x81, {static_cast<std::int64_t>(image)}))
                          .Raw(0xC000, kUndefinedField, 5, static_cast<std::uint32_t>(value));
    return BuildTiff({first, Ifd().Sub(kGpsTag, Ifd().Ascii(1, "far away"))}, Endian::Big,
                     {.lead = Hex("BAB0ACBB") + "lead"});
  };
  const Blob draft = build(0, 0);
  // The positions of the parts are looked up here. They hold for the real files too, because those
  // differ from the draft only in two offsets.
  const Blob whole = draft + jpeg + SampleTrailer();
  // The entry is laid in turn over the mark in the head, a value of another directory, the raw
  // image and the trailer, starting at the first byte of each.
  for (const Blob& part : {Hex("BAB0ACBB"), Blob("far away"), jpeg, SampleTrailer()}) {
    const Document file(build(whole.find(part), draft.size()) + jpeg + SampleTrailer());
    ASSERT_EQ(file.Set("/ifd/{ushort=0xC000}", Bytes8("12345")), ResultOk);
    const Blob saved = Saved(file);
    EXPECT_EQ(IfdView(saved).Value(0xC000), "12345");
    // The new value must be stored elsewhere and the part must survive whole, although the entry
    // used to share its first bytes.
    EXPECT_NE(saved.find(part), Blob::npos);
  }
  // The big-endian TIFF header also opens the file itself, so the search runs from the back to
  // find the one that belongs to the maker note.
  const std::size_t note_footer = draft.rfind("MM" + Be16(42));
  const Document file(build(note_footer, draft.size()));
  ASSERT_EQ(file.Set("/ifd/{ushort=0xC000}", Bytes8("12345")), ResultOk);
  // The flag is checked without a save: it is already known after the edit that the value cannot
  // be replaced where it lies.
  EXPECT_EQ(file.Flags(), "modified resized");
}

TEST(TiffSave, LibtiffFindsTheSamePixels) {
  const TempFolder folder;
  // The fixed seed makes the random picture the same on each run, so a failure can be repeated.
  folder.Run("convert -size 64x48 -seed 1 plasma: -depth 8 plain.tif");
  // The options cover strips and tiles, both byte orders, and uncompressed, LZW and JPEG data.
  for (const std::string options :
       {"-L -r 16", "-B -r 16 -c lzw", "-r 16 -c jpeg", "-t -w 16 -l 16"}) {
    // A threshold of 1 and one of 1 GiB put the working data on either side of the limit, and the
    // result must not depend on it.
    for (const std::int64_t store_threshold : {1, 1 << 30}) {
      SCOPED_TRACE(options);
      // Naming the input twice gives a file with two pages, so the link between pages is tested as
      // well.
      folder.Run("tiffcp " + options + " plain.tif plain.tif old.tif && cp old.tif new.tif");
      {
        // The block closes the document, and with it the file, before the external tools read what
        // was saved.
        const Document file = Document::OnDisk(folder / "new.tif");
        const auto config = As<CuxBaseParseConfig_i>(Ref<CuxRootBlockParse_i>(&file.Root()));
        Must(config->SetConfig(kConfigWorkStoreThreshold, Long(store_threshold).Get()));
        ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
        ASSERT_EQ(file.Save(), ResultOk);
      }
      EXPECT_NE(folder.Run("tiffinfo new.tif").find(kLonger), std::string::npos);
      // Raw RGB output holds nothing but samples, so the comparison ignores where strips and
      // directories have moved.
      EXPECT_EQ(folder.Run("convert new.tif rgb:-"), folder.Run("convert old.tif rgb:-"));
    }
  }
}

TEST(TiffSave, ByteOrderChangesInPlaceAndInARebuild) {
  for (const char* model : {kSameSize, kLonger}) {
    const Document file(WithTrailer(SampleTrailer()));
    ASSERT_EQ(file.Root().SetByteOrder(kBigEndian), ResultOk);
    // Swapping the byte order changes no length, so the file counts as modified but not as
    // resized.
    EXPECT_EQ(file.Flags(), "modified");
    ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
    const Blob saved = Saved(file);
    EXPECT_EQ(saved.substr(0, 4), "MM" + Be16(42));
    EXPECT_EQ(IfdView(saved).Image(), Pattern(256));
    EXPECT_EQ(file.Get("/ifd/exif/{ushort=0x829A}"), "Rational 1/250");
    // In the rebuild the trailer moves and in place it stays. Either way the number in the maker
    // note must name its actual start, now stored in the other byte order.
    EXPECT_EQ(Document(saved).Get(kTrailerOffset), LongText(saved.find(SampleTrailer())));
  }
}

TEST(TiffTrailer, MakerNoteFollowsIt) {
  for (const Endian order : {Endian::Little, Endian::Big}) {
    for (const char* model : {kSameSize, kLonger}) {
      const Document file(WithTrailer(SampleTrailer(), order));
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      // The trailer is the last thing in the file, so the saved size less its length is the offset
      // that the maker note has to give.
      const std::size_t body = Saved(file).size() - SampleTrailer().size();
      EXPECT_EQ(file.Content().substr(body), SampleTrailer());
      EXPECT_EQ(file.Get(kTrailerOffset), LongText(body));
    }
    for (const char* model : {kSameSize, kLonger}) {
      const Document file(WithTrailer(SampleTrailer(), order));
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      ASSERT_EQ(file.Remove("/optionaldata"), ResultOk);
      EXPECT_EQ(Saved(file).find("OPTIONAL"), Blob::npos);
      // With the trailer gone the entry stays but is set to 0, since its old number would point at
      // other data or past the end.
      EXPECT_EQ(file.Get(kTrailerOffset), "Long 0");
    }
  }
}

TEST(TiffTrailer, TagThatIsNoOffsetIsLeftAlone) {
  // None of these can be the offset of a trailer: a LONG of 0, a SHORT, and two LONGs. Only a
  // single LONG other than 0 may be updated.
  for (const Ifd& note :
       {OwnNote().Longs(0xD0, {0}), OwnNote().Shorts(0xD0, {5}), OwnNote().Longs(0xD0, {5, 6})}) {
    const Document file(BuildTiff({WithCameraTags(GrayImage(), note)}) + SampleTrailer());
    // The value is taken before the edits. The longer model moves the trailer, so an update made
    // by mistake would show.
    const std::string value = file.Get(kTrailerOffset);
    for (const char* model : {kSameSize, kLonger}) {
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      EXPECT_EQ(Document(Saved(file)).Get(kTrailerOffset), value);
    }
  }
}

TEST(TiffTrailer, ComesChangesAndGoesBehindAnUntouchedBody) {
  for (const Blob& body : {SampleTiff(), SampleZr2(), SampleTiffRaw(SmallJpeg())}) {
    const Document file(body);
    // The lengths 5, 5, 11 and 2 replace the record with one of the same size, a longer one and a
    // shorter one, after the first has created the trailer.
    for (const char* data : {"ABCDE", "VWXYZ", "much longer", "AB"}) {
      ASSERT_EQ(file.Set("/optionaldata/{uint=3}", Bytes8(data)), ResultOk);
      // The body must stay as it is, with exactly one trailer behind it. Remains of a longer
      // predecessor would show when the two bytes follow the eleven.
      EXPECT_EQ(Saved(file), body + Trailer(TrailerRecord(3, data)));
    }
    // Bytes that do not form a trailer are refused, and the refusal must keep the trailer set
    // before.
    EXPECT_EQ(file.Set("/optionaldata", Bytes8(Pattern(200))), ParseResultBadFormat);
    EXPECT_EQ(file.GetBytes("/optionaldata/{uint=3}"), "AB");
    ASSERT_EQ(file.Remove("/optionaldata"), ResultOk);
    EXPECT_EQ(Saved(file), body);
    // The value comes from another document, so here a parsed trailer is handed over and not plain
    // bytes.
    ASSERT_EQ(file.Set("/optionaldata", Document(body + SampleTrailer()).GetValue("/optionaldata")),
              ResultOk);
    EXPECT_EQ(file.Flags(), "modified resized");
    EXPECT_EQ(Saved(file), body + SampleTrailer());
  }
}

TEST(TiffTrailer, DoesNotGrowUnderALinkBeyondTheFile) {
  // The link leads two bytes past the end, where there is nothing yet. A trailer written there
  // would turn the dead link into a pointer at trailer bytes.
  const auto beyond = static_cast<std::uint32_t>(BuildTiff({GrayImage()}).size() + 2);
  const Document file(BuildTiff({GrayImage().Link(beyond)}));
  ASSERT_EQ(file.Set("/optionaldata", Bytes8(SampleTrailer())), ResultOk);
  const Blob saved = Saved(file);
  // The link is set to 0, so the chain ends where it ended for the reader before.
  EXPECT_EQ(IfdView(saved).Link(), 0U);
  EXPECT_TRUE(saved.ends_with(SampleTrailer()));
  EXPECT_EQ(Document(saved).Names("/"), "[0]ifd optionaldata");
}

TEST(TiffTrailer, DoesNotGrowUnderTheLinkOfASubDirectory) {
  const auto build = [](std::size_t link) {
    const Ifd gps = Ifd().Ascii(1, "N").Link(static_cast<std::uint32_t>(link));
    return BuildTiff({GrayImage().Sub(kGpsTag, gps)});
  };
  // The same situation as with a page link, but here it hangs on the GPS directory, whose link a
  // walk along the pages would not meet.
  const Document file(build(build(0).size() + 2));
  ASSERT_EQ(file.Set("/optionaldata", Bytes8(SampleTrailer())), ResultOk);
  EXPECT_EQ(Document(Saved(file)).Get("/ifd/gps/{ushort=1}"), "Text N");
}

TEST(TiffTrailer, ThatComesOrGrowsWhereALinkPastTheEndLeadsLeavesTheChainEndingThere) {
  // The reader takes each of these for nothing. The trailer comes to end just before, within or
  // just behind the directory that would be read where it leads.
  using Pages = std::vector<Ifd>;
  // Places that can hold such an offset: the link of the only page, of the second page, of the
  // maker note and of the Exif directory, and the entry that points at a GPS directory.
  const std::vector<Pages (*)(std::uint32_t)> holders = {
      [](std::uint32_t to) { return Pages{GrayImage().Link(to)}; },
      [](std::uint32_t to) {
        return Pages{GrayImage(), GrayImage(2).Link(to)};
      },
      [](std::uint32_t to) { return Pages{WithCameraTags(GrayImage(), OwnNote().Link(to))}; },
      [](std::uint32_t to) {
        return Pages{GrayImage().Sub(kExifTag, Ifd().Ascii(0x9003, "2021:02:03").Link(to))};
      },
      [](std::uint32_t to) { return Pages{GrayImage().Raw(kGpsTag, kLongField, 1, to)}; },
  };
  const std::string data = "longer than the old";
  // The size of the whole new trailer. If there was an old one, the file grows by less, so the
  // range tried below is wide enough for both cases.
  const std::size_t grown_by = Trailer(TrailerRecord(3, data)).size();
  for (const bool had_trailer : {false, true}) {
    for (const auto& holder : holders) {
      const auto build = [&](std::size_t to) {
        return BuildTiff(holder(static_cast<std::uint32_t>(to))) +
               (had_trailer ? Trailer(TrailerRecord(3, "old")) : "");
      };
      const std::size_t end = build(0).size();
      // Each offset from the old end to six bytes past the largest possible new end is tried, as a
      // single one that is handled wrongly could make the reader find a directory in the trailer.
      for (std::size_t to = end; to <= end + grown_by + 6; ++to) {
        SCOPED_TRACE(testing::Message()
                     << had_trailer << " " << &holder - holders.data() << " " << to - end);
        const Document file(build(to));
        // The listings from before the edit are the reference: a directory that turns up only
        // after the save was read out of trailer bytes.
        const std::string pages = file.Names("/");
        const std::string note = file.Names("/$(MAKERNOTE)");
        const std::string exif = file.Names("/ifd/exif");
        ASSERT_EQ(file.Set("/optionaldata/{uint=3}", Bytes8(data)), ResultOk);
        const Blob saved = Saved(file);
        // Opening is asserted on its own first, so a file that cannot be read is reported as such
        // before the listings are compared.
        ASSERT_EQ(Document::TryOpen(saved), ResultOk);
        const Document reopened(saved);
        EXPECT_EQ(reopened.Names("/"), had_trailer ? pages : pages + " optionaldata");
        EXPECT_EQ(reopened.Names("/$(MAKERNOTE)"), note);
        EXPECT_EQ(reopened.Names("/ifd/exif"), exif);
        EXPECT_EQ(reopened.GetBytes("/optionaldata/{uint=3}"), data);
      }
    }
  }
}

TEST(TiffTrailer, WhatMovesFromJustBeforeAnEditedTrailerLeavesNothingBehind) {
  const Blob body = BuildTiff({Ifd().Ascii(0x013B, "The old artist")});
  const Document file(body + Trailer(TrailerRecord(3, "old")));
  // The longer text moves both the value and the directory, and these lie directly in front of the
  // trailer, which is edited as well.
  ASSERT_EQ(file.Set("/ifd/{ushort=0x013B}", Text("A new and longer artist")), ResultOk);
  ASSERT_EQ(file.Set("/optionaldata/{uint=3}", Bytes8("new")), ResultOk);
  const Blob saved = Saved(file);
  // The 8 is the length of the TIFF header. From the old directory to the old end of the body the
  // file must hold zeros, so neither the old artist nor old records can be found there.
  EXPECT_EQ(saved.substr(IfdView(body).Offset(), body.size() - 8), Blob(body.size() - 8, '\0'));
  EXPECT_EQ(Document(saved).Get("/ifd/{ushort=0x013B}"), "Text A new and longer artist");
}

TEST(TiffTrailer, NoOffsetIsPatchedInsideAnotherValue) {
  // `shared` lays an eight-byte value over another field, and `link` is the page's link to the
  // next directory.
  const auto build = [](std::uint32_t shared, std::uint32_t link) {
    const Ifd page = WithCameraTags(GrayImage(), OwnNote().Longs(0xD0, {1}));
    return BuildTiff({Ifd(page).Raw(0xC000, kByteField, 8, shared).Link(link)});
  };
  const Blob draft = build(0, 0);
  const IfdView page(draft);
  // A directory is a count of 2 bytes and 12 bytes for each entry, followed by the link. With ten
  // entries the link would lie 122 bytes behind the start.
  const auto link = static_cast<std::uint32_t>(page.Offset() + 2 + 12 * page.Tags().size());
  const Blob over_tag = build(page.Sub(kExifTag).Sub(kMakerNoteTag).ValueOffset(0xD0), 0);
  // The link points at the end of the file, just where a new trailer would start, so the save has
  // a reason to clear it.
  const Blob over_link = build(link, static_cast<std::uint32_t>(draft.size()));
  for (const Blob& original : {over_tag, over_link, SmallJpeg(ExifSegment(over_tag))}) {
    const Document file(original);
    const Blob value = file.GetBytes("/$(IFD)/{ushort=0xC000}");
    ASSERT_EQ(file.Set("/optionaldata", Bytes8(SampleTrailer())), ResultOk);
    // Adding the trailer calls for a new number in the maker note or in the link. Writing it at
    // the old place would change the eight bytes that this entry shares with it.
    EXPECT_EQ(file.SavedAndReopened().GetBytes("/$(IFD)/{ushort=0xC000}"), value);
  }
}

TEST(TiffTrailer, IsNotCutOffTheImageThatEndsWithIt) {
  // The thumbnail ends the file and has a trailer of its own, so the last bytes look like a
  // trailer of the TIFF although they belong to the image.
  const Blob jpeg = SmallJpeg() + SampleTrailer();
  const Document file(BuildTiff({Ifd().Thumbnail(jpeg)}));
  ASSERT_EQ(file.Set("/optionaldata", Bytes8(Trailer(TrailerRecord(3, "A")))), ResultOk);
  // The image must come out with its own trailer, while the new one is added behind it for the
  // file.
  EXPECT_EQ(IfdView(Saved(file)).Image(0x0201, 0x0202), jpeg);
}

TEST(TiffTrailer, StillEndsTheFileWhenARebuildDropsARepeatedRecord) {
  // Both records have the number 3. The rebuild keeps the first, which makes the trailer shorter
  // than the one it was read from.
  const Document file(WithTrailer(Trailer(TrailerRecord(3, "first") + TrailerRecord(3, "second"))));
  ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
  EXPECT_TRUE(Saved(file).ends_with(Trailer(TrailerRecord(3, "first"))));
}

TEST(Zr2, GrowingEditKeepsTheRawImageAndTheHeadPointingAtIt) {
  for (const bool images_last : {true, false}) {
    const Blob original = SampleZr2(images_last);
    const Document file(original);
    ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
    const Blob saved = Saved(file);
    // The raw image belongs to the fourth directory, three links behind the first.
    const IfdView raw = IfdView(saved).Next().Next().Next();
    // Bytes 8 to 15 are the head of this format: "ZR", two bytes, and the little-endian offset of
    // the raw directory, which has to match the place where the chain of links finds it.
    EXPECT_EQ(saved.substr(8, 8), "ZR" + Hex("02 00") + Le32(raw.Offset()));
    EXPECT_EQ(saved.substr(8, 8), original.substr(8, 8));
    EXPECT_EQ(raw.Image(), Pattern(256, 4));
    EXPECT_EQ(file.Get(kRawOffset), LongText(saved.find(Pattern(256, 4))));
    // The raw data stays where it was even though the edit grows the file.
    EXPECT_EQ(saved.find(Pattern(256, 4)), original.find(Pattern(256, 4)));

    ASSERT_EQ(file.Remove("/[3]ifd"), ResultOk);
    // With the raw directory removed, the offset in the head and the one in the maker note are
    // both cleared, so neither points at released bytes.
    EXPECT_EQ(Saved(file).substr(12, 4), Le32(0));
    EXPECT_EQ(file.Get(kRawOffset), "Long 0");
  }
}

TEST(Zr2, ARawIfdSetFromAValueIsPointedAt) {
  // A page set from a value brings no image data, which its raw image offset then tells.
  const Document file(SampleZr2(true));
  const Document other(SampleZr2(false));
  ASSERT_EQ(file.Set("/[3]ifd", other.GetValue("/[3]ifd")), ResultOk);
  const Blob saved = Saved(file);
  const IfdView raw = IfdView(saved).Next().Next().Next();
  // The directory has been written anew, so the head must follow it to its new place.
  EXPECT_EQ(saved.substr(12, 4), Le32(raw.Offset()));
  EXPECT_EQ(Document(saved).Get(kRawOffset), "Long 0");
}

TEST(Zr2, PointsAtATiledRawImage) {
  // One tile of 16 by 16 samples gives the 256 bytes. Offset and length are then in the tile tags
  // 0x0144 and 0x0145, not in those for strips.
  const Ifd tiled = Ifd().Shorts(0x0100, {16}).Shorts(0x0101, {16}).Tiles({Pattern(256, 4)});
  for (const bool images_last : {true, false}) {
    const Document file(SampleZr2(images_last, GrayImage(1), tiled));
    ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
    const Blob saved = Saved(file);
    EXPECT_EQ(file.Get(kRawOffset), LongText(saved.find(Pattern(256, 4))));
    EXPECT_EQ(IfdView(saved).Next().Next().Next().Image(0x0144, 0x0145), Pattern(256, 4));
  }
}

TEST(RawTiff, KeepsItsKindAndItsShape) {
  const struct {
    Blob bytes;
    std::uint32_t kind;
    std::uint32_t format;
  } cases[] = {{SampleZr2(), kFormatZr2, 6}, {SampleTiffRaw(SmallJpeg()), kFormatTiffRaw, 4}};
  for (const auto& [bytes, kind, format] : cases) {
    const Document file(bytes);
    EXPECT_EQ(file.Remove("/gps"), ParseResultNotFound);
    EXPECT_EQ(file.Remove("/"), ParseResultNotImplemented);
    EXPECT_EQ(file.Set("/gps", file.GetValue("/ifd")), ParseResultNotImplemented);
    // One less the current order asks for the other one, whichever the sample uses. Both raw
    // formats refuse the change.
    EXPECT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ParseResultNotImplemented);
    // The refused calls must leave no trace, or the next save would count them as edits.
    EXPECT_EQ(file.Flags(), "");
    ASSERT_EQ(file.Set("/ifd/{ushort=0x0102}", Short(16)), ResultOk);
    EXPECT_EQ(file.Root().GetFileKind(), kind);
    EXPECT_EQ(file.Root().GetFileFormat(), format);
    EXPECT_EQ(file.GetTree("/").Parser().GetParserType(), format);
  }
}

TEST(RawTiff, RebuildWithoutATrailerPointsAtTheEnd) {
  for (const Blob& body : {SampleZr2(), SampleTiffRaw(SmallJpeg())}) {
    for (const bool removed : {false, true}) {
      const Document file(removed ? body + SampleTrailer() : body);
      // The number 1 is wrong on purpose, so a save that copies it unchanged is noticed.
      ASSERT_EQ(file.Set(kTrailerOffset, Long(1)), ResultOk);
      // Removing succeeds only where a trailer was appended, so the result must agree with
      // `removed`.
      ASSERT_EQ(Succeeded(file.Remove("/optionaldata")), removed);
      const Blob saved = file.SavedCopy();
      // Without a trailer the entry gives the size of the file, the place where one would start.
      // Only a Zr2 file whose trailer has just been removed gets 0.
      const bool cleared = removed && file.Root().GetFileKind() == kFormatZr2;
      EXPECT_EQ(Document(saved).Get(kTrailerOffset), LongText(cleared ? 0 : saved.size()));
    }
  }
}

TEST(RawTiff, SameSizeEditOverASubIfdMovesTheValueWhereThereIsRoom) {
  // The shared value can be laid over the text of a SubIFD, which the library carries but does not
  // open.
  const auto page = [](std::size_t shared) {
    return GrayImage(1)
        .Sub(kSubIfdsTag, Ifd().Ascii(0x010E, "reduced image"))
        .Raw(kSharedTag, kUndefinedField, 5, static_cast<std::uint32_t>(shared));
  };
  // The raw image of the one runs on to the end of the body, so nothing can follow it there.
  const struct {
    Blob (*build)(const Ifd& first);
    Result result;
  } cases[] = {{+[](const Ifd& first) { return SampleZr2(true, first); }, ResultOk},
               {+[](const Ifd& first) { return SampleTiffRaw(SmallJpeg(), first); },
                ParseResultUnsupportedLayout}};
  for (const auto& [build, result] : cases) {
    // The inner build finds the position of the text, and the outer one aims the shared entry at
    // it. The layout is the same in both.
    const Blob original = build(page(build(page(0)).find("reduced image")));
    const Document file(original);
    ASSERT_EQ(file.Set(kShared, Bytes8("12345")), ResultOk);
    EXPECT_EQ(file.Save(), result);
    EXPECT_EQ(file.Content().find("reduced image"), original.find("reduced image"));
    // When there is no room to move the value, the save must give up before it touches the file.
    if (Failed(result)) {
      EXPECT_EQ(file.Content(), original);
    }
  }
}

TEST(TiffRaw, TakesAnUnknownNameForTheIfd) {
  const Document file(SampleTiffRaw(SmallJpeg()));
  ASSERT_EQ(file.Set("/gps/{ushort=0x0110}", Text(kLonger)), ResultOk);
  // The value is found under the usual path, so the unknown name did not create a second
  // directory.
  EXPECT_EQ(file.Get(kModel), std::string("Text ") + kLonger);
}

TEST(TiffRaw, NeedsTheOffsetOfItsImage) {
  const auto with_note = [](const Ifd& note) {
    return BuildTiff({WithCameraTags({}, note)}, Endian::Big, {.lead = Hex("BAB0ACBB 00000000")});
  };
  // A missing offset and one that points outside the data are told apart by their results.
  EXPECT_EQ(Document::TryOpen(with_note(OwnNote())), ParseResultNotFound);
  EXPECT_EQ(Document::TryOpen(with_note(OwnNote().Longs(0x81, {100000}))), ParseResultBadFormat);

  // An image that began in the head, in a directory or in front of one would take them along into
  // every rebuild.
  const IfdView ifd0(with_note(OwnNote().Longs(0x81, {0})));
  const IfdView exif = ifd0.Sub(kExifTag);
  // 0 and 12 lie within the first 16 bytes, the TIFF header and the eight bytes of the lead, and
  // 16 and 20 come right after them. The others hit the Exif directory, the records of the maker
  // note and a value of the first directory.
  const std::int64_t starts[] = {
      0, 12, 16, 20, exif.Offset(), exif.Sub(kMakerNoteTag).Offset() + 2, ifd0.ValueOffset(0x010F)};
  for (const std::int64_t start : starts) {
    EXPECT_EQ(Document::TryOpen(with_note(OwnNote().Longs(0x81, {start}))), ParseResultBadFormat)
        << start;
  }
}

TEST(TiffRaw, RebuildCarriesTheImageAndPointsAtIt) {
  const Blob original = SampleTiffRaw(SmallJpeg());
  const Document file(original);
  ASSERT_EQ(file.Set(kModel, Text(kLonger)), ResultOk);
  const Blob saved = Saved(file);
  EXPECT_EQ(saved.substr(8, 8), original.substr(8, 8));
  // The JPEG is the last part of the file, so it starts at the saved size less its own length.
  EXPECT_EQ(file.Get(kRawOffset), LongText(saved.size() - SmallJpeg().size()));
  // The image is not listed until a path has led into it, which is why the same call gives another
  // answer after the read below.
  EXPECT_EQ(file.Names("/"), "[0]ifd");
  EXPECT_EQ(file.GetBytes("/image"), SmallJpeg());
  EXPECT_EQ(file.Names("/"), "[0]ifd image");
  EXPECT_EQ(file.Get("/[1]image"), "ParseResultOutOfRange");
}

TEST(TiffRaw, ASaveThatWouldLoseTheOffsetOfItsImageIsRefused) {
  const Blob original = SampleTiffRaw(SmallJpeg());
  // A null value stands for removal. The four edits lose the offset by dropping the Exif
  // directory, the maker note or the entry itself, or by setting it to 0.
  const std::pair<const char*, Value> edits[] = {{"/ifd/exif", nullptr},
                                                 {"/$(MAKERNOTE)", nullptr},
                                                 {kRawOffset, nullptr},
                                                 {kRawOffset, Long(0)}};
  for (const auto& [path, value] : edits) {
    const Document file(original);
    ASSERT_EQ(value ? file.Set(path, value) : file.Remove(path), ResultOk) << path;
    const auto target = MemoryStream("old");
    EXPECT_EQ(file.Root().Save(target.Get()), ParseResultUnsupportedLayout) << path;
    EXPECT_EQ(file.Save(), ParseResultUnsupportedLayout) << path;
    // The target still holds its old text, so the refusal must come before the first byte is
    // written.
    EXPECT_EQ(ContentOf(*target), "old") << path;
    EXPECT_EQ(file.Content(), original) << path;
  }
}

TEST(RawTiff, ASaveGivesTheOffsetOfTheRawImageWhateverItWasSetTo) {
  // In place, and with the layout kept or laid out anew.
  for (const Blob& original : {SampleTiffRaw(SmallJpeg()), SampleZr2(true), SampleZr2(false)}) {
    // The samples carry either the JPEG or the pattern as their raw image, so the content decides
    // which one to look for.
    const Blob image = original.find(SmallJpeg()) != Blob::npos ? SmallJpeg() : Pattern(256, 4);
    for (const char* model : {kSameSize, kLonger}) {
      const Document file(original);
      // 40 is not the offset of the image. The save must replace it with the real one and not
      // follow or store what the caller set.
      ASSERT_EQ(file.Set(kRawOffset, Long(40)), ResultOk);
      ASSERT_EQ(file.Set(kModel, Text(model)), ResultOk);
      const Blob saved = Saved(file);
      EXPECT_EQ(Document(saved).Get(kRawOffset), LongText(saved.rfind(image))) << model;
    }
  }
}

TEST(TiffRaw, ImageIsEditedReplacedAndRemoved) {
  const Blob jpeg = SmallJpeg(ExifSegment(BuildTiff({Ifd().Ascii(0x0110, "Zelno Z1")})));
  const Blob other = SmallJpeg({}, 40, 2);
  const Document file(SampleTiffRaw(jpeg) + SampleTrailer());
  for (const char* model : {kSameSize, kLonger}) {
    ASSERT_EQ(file.Set("/image/app1/ifd/{ushort=0x0110}", Text(model)), ResultOk);
    // An edit inside the embedded image counts as resizing for the outer file even when the new
    // model has the old length.
    EXPECT_EQ(file.Flags(), "modified resized");
    const Document reopened(Saved(file));
    EXPECT_EQ(reopened.Get("/image/app1/ifd/{ushort=0x0110}"), std::string("Text ") + model);
    // The metadata in front of the scan may change its size, but the compressed picture from there
    // on must be copied unchanged.
    EXPECT_EQ(FromScanOn(reopened.GetBytes("/image")), FromScanOn(jpeg));
    EXPECT_EQ(IfdView(file.Content()).Image(), Pattern(256));
  }
  // The image can be replaced by raw bytes or by the root of another parsed document, and both
  // must give the same file, with the trailer still at its end.
  for (const Value& value : {Bytes8(other), Document(other).GetValue("/")}) {
    ASSERT_EQ(file.Set("/image", value), ResultOk);
    EXPECT_TRUE(Saved(file).ends_with(other + SampleTrailer()));
  }
  ASSERT_EQ(file.Remove("/image"), ResultOk);
  // Once the image has been removed it cannot be created again by a path, and the refused attempt
  // must not keep the removal from being saved.
  EXPECT_EQ(file.Set("@[2:1],/image", Bytes8(other)), ParseResultNotCreated);
  EXPECT_EQ(Document(Saved(file)).Names("/"), "[0]ifd optionaldata");
}

}  // namespace
}  // namespace cux::test
