// The roots, the box lists, plain boxes and the boxes of fields.

#include <functional>

#include "movie/interfaces/box_node_interfaces.h"
#include "movies.h"
#include "runtime/object/class_table.h"
#include "support/faulty_stream.h"
#include "support/files.h"

namespace cux::test {
namespace {

// {uint=...} names a box by its four type bytes read as one big-endian number: 74 65 73 74 is
// "test", the box that Option() puts into ZLOP.
constexpr std::string_view kOption = "/moov/udta/ZLOP/{uint=0x74657374}";
constexpr std::string_view kAuthor = "/moov/udta/auth/Author";

Blob Mp4UserData(std::string_view boxes) { return Mp4(Box("udta", boxes)); }
Blob Option(std::string_view payload) { return Box("ZLOP", Box("test", payload)); }

TEST(MovieRoot, TellsWhatItIs) {
  const Document mov(SampleMov());
  EXPECT_EQ(mov.Root().GetFileKind(), 0x614U);
  EXPECT_EQ(mov.Root().GetFileFormat(), 7U);
  EXPECT_EQ(mov.Root().GetDetectedFileType(), kDetectedMov);
  EXPECT_EQ(mov.Root().SetByteOrder(kLittleEndian), ResultNotSupported);
  EXPECT_EQ(mov.Names("/"), "[0]ftyp [0]moov");
  EXPECT_EQ(mov.Names("/moov"), "[0]udta [0]meta [0]mvhd");
  EXPECT_EQ(mov.Names("/moov/udta"), "[0]ZLCV [0]ZLTH [0]ZLOP [0]XMP_ [0]ZLFB [0]ZLLG");
  EXPECT_EQ(mov.GetBytes("/"), SampleMov());
  // The movie's own tree lists the track, which the same path asked through the root leaves out.
  EXPECT_EQ(mov.GetTree("/moov").Names("/"), "[0]udta [0]meta [0]mvhd [0]trak");

  const Document mp4(SampleMp4());
  EXPECT_EQ(mp4.Root().GetFileKind(), 0x816U);
  EXPECT_EQ(mp4.Root().GetParserType(), 9U);
  // In the MOV sample above meta opens as a list; here it has no children to name.
  EXPECT_EQ(mp4.Names("/moov/meta"), "ParseResultNotImplemented");
  EXPECT_EQ(mp4.Parser().LoadAll(), ResultOk);
  ExpectSavedAs(mp4, SampleMp4());
}

// Kind 0x614 needs the maker's prefix and four digits worth at least 4: 0010 counts as 10, 0003 is
// too low, and "ZelnoAVC4" has too few digits. With kind 1 a macro path fails for want of a macro
// table, which differs from the plain "false" for a macro that finds nothing.
TEST(MovieRoot, HasMacrosOnlyFromCompressorVersionFour) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"ZelnoAVC0010", 0x614}, {"ZelnoAVC0003", 1}, {"ZelnoAVCabcd", 1},
      {"ZelnoAVC4", 1},        {"OtherAVC0004", 1}, {"", 1}};
  for (const auto& [compressor, kind] : cases) {
    const Document file(Mov(Box("udta", Box("ZLCV", compressor) + FreeBox(16))));
    EXPECT_EQ(file.Root().GetFileKind(), kind) << compressor;
    EXPECT_EQ(file.Exists("/$(XMP)"), kind == 1 ? "ResultPathNoMacroTable" : "false");
  }
}

TEST(MovieRoot, RecognisesAviButReadsNothing) {
  const TempFolder folder;
  const Document file = Document::OnDisk(folder.Add("clip.avi", "RIFF"));
  EXPECT_EQ(file.Root().GetFileFormat(), 8U);
  // The root path exists but cannot be read, while another path is not found at all. The two
  // results must stay distinct.
  EXPECT_EQ(file.Get("/"), "ParseResultNotImplemented");
  EXPECT_EQ(file.Get("/nosuch"), "ResultPathNameNotFound");
  EXPECT_EQ(file.Save(), ParseResultNotImplemented);
  EXPECT_EQ(file.Root().SetByteOrder(kBigEndian), ParseResultNotImplemented);
}

TEST(MovieRoot, EditsOnlyBelowTheEditablePaths) {
  const Document mov(SampleMov());
  for (const char* path :
       {"/", "/ftyp", "/moov", "/moov/mvhd", "/moov/udta/ZLCV", "/moov/[1]meta/hdlr",
        "/moov/meta[1]/hdlr", "/moov/udta/ZLLG/GammaSetting", "/moov/meta", "/moov/udta/ZLOP",
        "/moov/udta/ZLOP/{uint=7}"}) {
    EXPECT_EQ(mov.Set(path, Bytes8("x")), ParseResultNotImplemented) << path;
    EXPECT_EQ(mov.Remove(path), ParseResultNotImplemented) << path;
  }
  // The option can be set but not removed. The last line reaches the same option through another
  // spelling, in which index 0 stands before or after a name.
  EXPECT_EQ(mov.Remove(kOption), ParseResultNotImplemented);
  EXPECT_EQ(mov.Flags(), "");
  EXPECT_EQ(mov.Set("/[0]moov[0]/udta/[0]ZLOP/{uint=0x74657374}", Bytes8("xyz")), ResultOk);
}

TEST(MovieRoot, RebuildsAFileWithoutTracks) {
  const auto movie = [](std::string_view option) {
    return BuildMovie(MovieBrand::Mov, MakerUserData(Option(option) + FreeBox(16)),
                      {.with_track = false});
  };
  const Document file(movie("ABC"));
  Must(As<CuxBaseParseConfig_i>(Ref(&file.Root()))->SetConfig(0, Long(1).Get()));
  // 500 bytes do not fit into 16 bytes of padding, and a single byte would leave far more than 16.
  // Both times the expected file keeps FreeBox(16), so here the file changes its length instead of
  // its padding. The second round starts from the saved first one.
  for (const Blob& option : {Pattern(500), Blob("A")}) {
    ASSERT_EQ(file.Set(kOption, Bytes8(option)), ResultOk);
    EXPECT_EQ(file.Flags(), "modified resized");
    EXPECT_EQ(file.Written(), movie(option));
    ExpectSavedAs(file, movie(option));
    EXPECT_EQ(file.GetBytes(kOption), option);
  }
}

TEST(MovieRoot, SetsNoRoomAsideForABoxThatTheFileCutsShort) {
  // The last header claims 0xF0000000 bytes, but the file ends right behind it. The edit itself is
  // accepted; the error shows once the size is asked for or the file is saved, and the content
  // must then be untouched.
  const Blob movie =
      MovieFileType(MovieBrand::Mp4) + Box("moov", Box("meta", "a")) + Be32(0xF0000000) + "skip";
  const Document file(movie);
  Must(file.Set("/moov/meta", Bytes8("longer")));
  std::uint64_t size = 0;
  ASSERT_EQ(file.Root().GetSize(&size), ParseResultBadData);
  EXPECT_EQ(file.Save(), ParseResultBadData);
  EXPECT_EQ(file.Content(), movie);
}

TEST(MovieRoot, SavesToATargetThatIsNotAtItsStart) {
  const Document file(Mp4UserData(TextBox("auth", "Abcde") + FreeBox(16)));
  // Three letters fewer turn FreeBox(16) into FreeBox(19). The number is the whole box with its
  // header, so the movie keeps its length.
  ASSERT_EQ(file.Set(kAuthor, Text("Ab")), ResultOk);
  const Blob expected = Mp4UserData(TextBox("auth", "Ab") + FreeBox(19));
  const auto target = MemoryStream("lead" + Pattern(9000));
  // Saving starts at the target's position and leaves nothing behind the movie: "lead" survives,
  // the pattern does not.
  Must(target->SetPosition(4));
  ASSERT_EQ(file.Root().Save(target.Get()), ResultOk);
  EXPECT_EQ(ContentOf(*target), "lead" + expected);
  ExpectSavedAs(file, expected);
}

TEST(MovieRoot, TakesAStatusButNeverMovesTheMediaOfTracks) {
  for (const bool with_track : {false, true}) {
    const Blob movie = BuildMovie(MovieBrand::Mov, {}, {with_track});
    const std::size_t at = MovieFileType(MovieBrand::Mov).size();
    // The sizes 9 and 10 tell the two free boxes apart, so the final comparison shows which one
    // went.
    const Document file(Blob(movie).insert(at, FreeBox(9) + FreeBox(10)));
    const auto root = As<CuxRootBlockParsePrivate_i>(Ref(&file.Root()));
    Ref<Status> status;
    Ref<Status> second;
    Must(root->GetModificationStatus(status.Put()));
    Must(status->FindChild(FourCC("free"), 1, second.Put()));
    // The flagged box is to be dropped, which would pull what follows forward by 10 bytes. Tracks
    // find their media by file offset, so with a track the save is refused and both boxes stay in
    // the file, although the names above already show only one.
    Must(second->SetFlags(1, 1, 1));
    ASSERT_EQ(root->SetModificationStatus(status.Get()), ResultOk);
    EXPECT_EQ(file.Names("/"), "[0]ftyp [0]free [0]moov");
    EXPECT_EQ(file.Save(), with_track ? ParseResultTooLarge : ResultOk);
    EXPECT_EQ(file.Content(), Blob(movie).insert(at, FreeBox(9) + (with_track ? FreeBox(10) : "")));
  }
}

TEST(MovieRoot, LosesNothingWhenAReadOrAWriteFails) {
  const auto edit = [](const Document& file) {
    Must(file.Set(kAuthor, Text("Abcdefg")));
    Must(file.Set("/$(XMP)/xmp:Rating", Text("5")));
    Must(file.Set("/$(IFD)/{ushort=0x0110}", Text("A longer model")));
  };
  // An undisturbed run of the same edits gives the bytes that each disturbed run must reach in the
  // end.
  const Document sound(SampleMp4());
  edit(sound);
  const Blob expected = sound.SavedCopy();

  for (const auto fault : {&FaultyStream::failing_read, &FaultyStream::failing_write}) {
    // Each round lets operation n fail. The bound is the number of reads or writes that the last
    // round made, so the loop goes on until n lies beyond them and the fault no longer strikes;
    // starting with used = 1 lets the first round run.
    for (std::uint64_t n = 0, used = 1; n < used; ++n) {
      // The stream stands on the stack and the document refers to it, so it is declared first and
      // destroyed last.
      FaultyStream stream(SampleMp4());
      stream.*fault = n;
      std::optional<Document> file;
      try {
        edit(file.emplace(Ref<CuxStream_i>(&stream)));
        Must(file->Save());
      } catch (const std::exception&) {
        // Whatever failed, the stream must still hold the original file, even when the fault
        // struck in the middle of writing.
        ASSERT_EQ(stream.content, SampleMp4()) << n;
        // The document is empty if opening failed, and then it is opened anew. Otherwise the same
        // document must take the edits a second time and save them.
        if (!file) file.emplace(Ref<CuxStream_i>(&stream));
        edit(*file);
        ASSERT_EQ(file->Save(), ResultOk) << n;
      }
      ASSERT_EQ(stream.content, expected) << n;
      used = fault == &FaultyStream::failing_read ? stream.reads : stream.writes;
    }
  }
}

TEST(BoxList, PaysForChangesFromItsPadding) {
  const Document file(Mp4UserData(TextBox("auth", "Abcde") + RatingBox(3) + FreeBox(16)));
  // Author text and padding share 21 bytes: 5 letters and 16 of padding. 13 letters leave 8, just
  // enough for the header of a free box; 17 leave 4, too few for a box and therefore written as
  // zeros; 21 leave nothing, and an empty text gives back the full 21.
  const std::pair<Blob, Blob> steps[] = {{Blob(13, 'a'), FreeBox(8)},
                                         {Blob(17, 'b'), Zeros(4)},
                                         {Blob(21, 'c'), ""},
                                         {"", FreeBox(21)}};
  for (const auto& [author, padding] : steps) {
    // 22 letters are one more than text and padding hold together. The refusal comes from Set and
    // not from the save, and it must leave no flag behind.
    EXPECT_EQ(file.Set(kAuthor, Text(Blob(22, 'x'))), ParseResultTooLarge);
    EXPECT_EQ(file.Flags(), "");
    ASSERT_EQ(file.Set(kAuthor, Text(author)), ResultOk);
    EXPECT_EQ(file.Flags(), "modified");
    ExpectSavedAs(file, Mp4UserData(TextBox("auth", author) + RatingBox(3) + padding));
  }
}

TEST(BoxList, AddsReplacesAndRemovesBoxesInMp4UserData) {
  const Document file(Mp4UserData(TextBox("auth", "Abcde") + Box("name", "x") + FreeBox(20)));
  // The new box would take 8 bytes of header, 4 of version and flags, 2 of language, 8 letters and
  // a NUL. That makes 23, and the padding has 20.
  EXPECT_EQ(file.Set("/moov/udta/cprt/Copyright", Text("Too long")), ParseResultTooLarge);
  EXPECT_EQ(file.Set("/moov/udta/XMP_", Bytes8("x")), ParseResultNotImplemented);
  // This frees 9 bytes, an 8-byte header and "x", so the padding grows to 29. The rating box below
  // takes 16 of them and leaves the expected 13.
  ASSERT_EQ(file.Remove("/moov/udta/{uint=0x6E616D65}"), ResultOk);
  // With this prefix a missing box is reported and not created; the plain path two lines on
  // creates it.
  EXPECT_EQ(file.Set("@[2:1],/moov/udta/urat/StarRating", Byte(2)), ParseResultNotCreated);
  EXPECT_EQ(file.Get("/moov/udta/urat/StarRating"), "ParseResultNotFound");
  ASSERT_EQ(file.Set("/moov/udta/urat/StarRating", Byte(2)), ResultOk);
  // A box is set by its payload, so substr(8) cuts off the header that TextBox puts in front.
  ASSERT_EQ(file.Set("/moov/udta/auth", Bytes8(TextBox("auth", "Edcba").substr(8))), ResultOk);
  EXPECT_EQ(file.Flags(), "modified removed");
  ExpectSavedAs(file, Mp4UserData(TextBox("auth", "Edcba") + RatingBox(2) + FreeBox(13)));

  ASSERT_EQ(file.Set("/moov/udta/urat", Document(SampleMp4()).GetValue("/moov/udta/urat")),
            ResultOk);
  ExpectSavedAs(file, Mp4UserData(TextBox("auth", "Edcba") + RatingBox(3) + FreeBox(13)));
  // The box took 20 bytes, 8 + 4 + 2 + 5 letters + NUL, and 13 + 20 gives the 33 of padding.
  ASSERT_EQ(file.Remove("/moov/udta/auth"), ResultOk);
  EXPECT_EQ(file.Get(kAuthor), "ParseResultNotFound");
  ExpectSavedAs(file, Mp4UserData(RatingBox(3) + FreeBox(33)));
}

TEST(BoxList, TakesNoBoxThatWouldRunToTheEndOfTheFile) {
  const Document file(Mp4UserData(Box("ZLOP", Box("test", "a")) + FreeBox(20)));
  // A size of 0 means that a box runs to the end of the file, so inside a list it would swallow
  // what follows. The same box with its real size is accepted below.
  EXPECT_EQ(file.Set("/moov/udta/ZLOP", Bytes8(Be32(0) + "testb")), ParseResultBadFormat);
  EXPECT_EQ(file.Set("/moov/udta/ZLOP", Bytes8(Box("test", "b"))), ResultOk);
}

// Tracks keep the size of the movie header, whose room pays for what a list in front of them
// cannot pay for from its own padding.
TEST(BoxList, ListsInFrontOfTracksSpendTheirPaddingAndThenTheMovieHeaders) {
  using Movie = std::function<Blob(std::string_view value, const Blob& padding, const Blob& room)>;
  // The sibling stands between the value and the padding, so each change of length has to move it
  // unharmed.
  const Blob sibling = Box("next", Pattern(40));
  // The item's value is a text, the option's bytes.
  const std::tuple<Movie, std::string_view, bool> cases[] = {
      {[&](auto value, auto& padding, auto& room) {
         return Mov(MakerUserData(Option(value) + sibling + padding) + room);
       },
       kOption, false},
      {[&](auto value, auto& padding, auto& room) {
         return Mp4(MakerUuid(Option(value) + sibling + padding) + room);
       },
       "/moov/uuid/ZLOP/{uint=0x74657374}", false},
      {[&](auto value, auto& padding, auto& room) {
         // The value lies several boxes deep here. A new length must reach the sizes of the data
         // box, the item, ilst and meta.
         const Blob item = ItemBox(1, DataBox(1, value));
         return Mov(MetaBox(KeysBox({"a"}) + Box("ilst", item) + padding) + room);
       },
       "/moov/meta/ilst['key:a']", true},
  };
  for (const auto& [movie, path, is_text] : cases) {
    SCOPED_TRACE(path);
    const auto value = [is_text = is_text](std::size_t size) {
      const Blob letters(size, 'x');
      return is_text ? Text(letters) : Bytes8(letters);
    };
    // The list starts without padding of its own, and the header has 99 bytes to spare. Growing
    // from 10 to 110 would need 100.
    const Document file(movie(Blob(10, 'x'), "", FreeBox(99)));
    EXPECT_EQ(file.Set(path, value(110)), ParseResultTooLarge);
    EXPECT_EQ(file.Flags(), "");
    // Shrinking by 9 gives the list a padding of its own, and the header's room stays at 99.
    ASSERT_EQ(file.Set(path, value(1)), ResultOk);
    ExpectSavedAs(file, movie("x", FreeBox(9), FreeBox(99)));
    // Growing from 1 to 109 takes 108 bytes, exactly the list's 9 and the header's 99, so both are
    // used up.
    ASSERT_EQ(file.Set(path, value(109)), ResultOk);
    ExpectSavedAs(file, movie(Blob(109, 'x'), "", ""));
    EXPECT_EQ(file.Set(path, value(110)), ParseResultTooLarge);
  }
}

TEST(BoxList, MovieHeaderPaysForItsMetaBoxSaveAfterSave) {
  const Blob movie = Mp4(Box("meta", Pattern(20)) + FreeBox(16));
  // The type stands behind a 4-byte size, so a box starts 4 bytes before its name.
  const std::size_t header = movie.find("mvhd") - 4;
  const std::size_t tracks = movie.find("trak") - 4;
  const std::size_t media = movie.find("mdat") - 4;
  // The spare room goes in front of the tracks, where the next open finds it; zeros that make no
  // box go behind them.
  const auto with = [&](const Blob& meta, const Blob& padding) {
    const bool is_box = padding.size() >= 8;
    return movie.substr(0, movie.find("meta") - 4) + meta + movie.substr(header, tracks - header) +
           (is_box ? padding : "") + movie.substr(tracks, media - tracks) +
           (is_box ? "" : padding) + movie.substr(media);
  };
  const Document file(movie);
  // Payload and padding add up to 36, from 20 + 16 at the start: 26 leaves 10, 33 leaves 3 and 36
  // leaves none. One document goes through all steps, so room given up as zeros or used entirely
  // must still be accounted for in the next step.
  const std::pair<Blob, Blob> steps[] = {
      {Pattern(26), FreeBox(10)}, {Pattern(33), Zeros(3)}, {Pattern(36), ""}, {"x", FreeBox(35)}};
  for (const auto& [payload, padding] : steps) {
    EXPECT_EQ(file.Set("/moov/meta", Bytes8(Pattern(37))), ParseResultTooLarge);
    ASSERT_EQ(file.Set("/moov/meta", Bytes8(payload)), ResultOk);
    ExpectSavedAs(file, with(Box("meta", payload), padding));
  }
  // Without the box its 8-byte header becomes room too: 36 + 8 = 44.
  ASSERT_EQ(file.Remove("/moov/meta"), ResultOk);
  ExpectSavedAs(file, with("", FreeBox(44)));

  Blob content = movie;
  // Each step opens what the last one saved, so the room must be found again from the file alone.
  // The payloads leave at least 8 bytes, which keeps the room a proper free box.
  const std::pair<Blob, Blob> opened_anew[] = {
      {Pattern(26), FreeBox(10)}, {Pattern(28), FreeBox(8)}, {"x", FreeBox(35)}};
  for (const auto& [payload, padding] : opened_anew) {
    const Document again(content);
    ASSERT_EQ(again.Set("/moov/meta", Bytes8(payload)), ResultOk);
    ExpectSavedAs(again, with(Box("meta", payload), padding));
    content = again.Content();
  }
}

TEST(BoxList, AnEmptyBoxAtTheEndIsNoPadding) {
  // The last box is a bare header of 8 bytes. If it counted as padding, the result would have 22
  // bytes of it and no "empt"; instead the free box pays 2 bytes and moves behind it.
  const Document file(Mp4UserData(TextBox("auth", "Abcde") + FreeBox(16) + Box("empt")));
  EXPECT_EQ(file.Names("/moov/udta"), "[0]auth [0]{uint=1701671028}");
  ASSERT_EQ(file.Set(kAuthor, Text("Abcdefg")), ResultOk);
  ExpectSavedAs(file, Mp4UserData(TextBox("auth", "Abcdefg") + Box("empt") + FreeBox(14)));
}

// A header of zeros ends a walk. What follows it may be boxes, which keep their place.
TEST(BoxList, CarriesWhatAHeaderOfZerosHides) {
  const Blob movie = Mp4(Box("meta", Pattern(20)) + FreeBox(16) + Zeros(8));
  const std::size_t meta = movie.find("meta") - 4;
  const auto with = [&](const Blob& payload, const Blob& padding) {
    // 28 is the old meta box, 8 + 20, and 16 the old free box. The rest of the file follows
    // unchanged, beginning with the eight zeros.
    return movie.substr(0, meta) + Box("meta", payload) + padding + movie.substr(meta + 28 + 16);
  };
  const Document file(movie);
  // The movie header lies behind the zeros, so the walk does not list it.
  EXPECT_EQ(file.Names("/moov"), "[0]meta");
  EXPECT_EQ(file.Set("/moov/meta", Bytes8(Pattern(37))), ParseResultTooLarge);
  ASSERT_EQ(file.Set("/moov/meta", Bytes8(Pattern(26))), ResultOk);
  ExpectSavedAs(file, with(Pattern(26), FreeBox(10)));
  // Zeros that make no box join those of the mark.
  ASSERT_EQ(file.Set("/moov/meta", Bytes8(Pattern(33))), ResultOk);
  ExpectSavedAs(file, with(Pattern(33), Zeros(3)));
  // Opened anew, the 3 spare zeros cannot be told from the 8 of the mark. They no longer count as
  // room, so growing by one byte fails; shrinking by 3 adds to them and gives 6.
  const Document again(file.Content());
  EXPECT_EQ(again.Set("/moov/meta", Bytes8(Pattern(34))), ParseResultTooLarge);
  ASSERT_EQ(again.Set("/moov/meta", Bytes8(Pattern(30))), ResultOk);
  ExpectSavedAs(again, with(Pattern(30), Zeros(6)));

  // Without tracks the media data may move, but not while a list may hide some.
  const Blob hiding = Box("udta", TextBox("auth", "A") + Zeros(8) + Box("trak", "x"));
  const Blob untracked =
      BuildMovie(MovieBrand::Mp4, Box("meta", "m") + hiding, {.with_track = false});
  const Document moving(untracked);
  ASSERT_EQ(moving.Set("/moov/meta", Bytes8("longer")), ResultOk);
  EXPECT_EQ(moving.Save(), ParseResultTooLarge);
  EXPECT_EQ(moving.Content(), untracked);

  // Behind nothing but zeros there is only room.
  const auto user_data = [](std::string_view option, const Blob& rest) {
    return Mov(MakerUserData(Option(option) + rest));
  };
  const Blob hidden = Zeros(8) + Box("hide", "x");
  // The option grows by 5 bytes. In the first case a box follows the zeros, so only the free box
  // pays, 16 - 5 = 11, and the rest stays. In the second nothing but zeros follows, so they count
  // as well: 16 + 12 - 5 = 23.
  const std::pair<Blob, Blob> cases[] = {{FreeBox(16) + hidden, FreeBox(11) + hidden},
                                         {FreeBox(16) + Zeros(12), FreeBox(23)}};
  for (const auto& [before, after] : cases) {
    const Document list(user_data("ABC", before));
    ASSERT_EQ(list.Set(kOption, Bytes8("ABCDEFGH")), ResultOk);
    ExpectSavedAs(list, user_data("ABCDEFGH", after));
  }
}

TEST(BoxList, UnusualSiblingsSurviveAnEdit) {
  // Writing these boxes anew from their parsed values could change them: 64-bit sizes, a text
  // without a NUL or with more behind it, UTF-16, inner padding, a payload that is too short. An
  // edit next to them must copy them byte for byte.
  const Blob siblings[] = {
      LargeBox("wide", "payload"),
      LargeBox("modl", TextBox("modl", "Z").substr(8)),
      Box("ZLFB", Pattern(40)),
      FullBox("cprt", 0, 0, Be16(0) + "no NUL"),
      FullBox("cprt", 0, 0, Be16(0) + "text" + Zeros(1) + "more"),
      FullBox("cprt", 0, 0, Be16(0) + Hex("FEFF 0041 0042 0000")),
      Box("udta", FreeBox(12) + Box("deep", "x") + Zeros(4)),
      Box("urat", "short"),
  };
  for (const Blob& sibling : siblings) {
    const Document file(Mp4UserData(FreeBox(10) + TextBox("auth", "A") + sibling +
                                    LargeBox("free", "junk") + Zeros(4)));
    ASSERT_EQ(file.Set(kAuthor, Text("Abc")), ResultOk);
    // The padding is gathered from three places into one box at the end: 10 in front, 20 in the
    // large free box, 4 zeros, less the 2 new letters, gives 32.
    ExpectSavedAs(file, Mp4UserData(TextBox("auth", "Abc") + sibling + FreeBox(32)));
  }
}

TEST(BoxList, KeepsAMalformedBoxAsBytes) {
  // The first five hold bad sizes: 0, 5 which is less than a header, a 64-bit size of 0, one of
  // 2^64 - 8 that wraps when added to a position, and one far past the end. The others are too
  // short for their fixed part or hold content that cannot be parsed.
  const std::pair<const char*, Blob> cases[] = {
      {"udta", Be32(0) + "free" + Zeros(8)},
      {"udta", Be32(5) + "tiny" + Zeros(8)},
      {"udta", Be32(1) + "none" + Be64(0)},
      {"udta", Be32(1) + "wrap" + Be64(~0ULL - 7)},
      {"udta", Be32(0xFFFFFFF0) + "loci" + Zeros(8)},
      {"uuid", Pattern(15)},
      {"uuid", Pattern(16) + Box("ZLCV", "ZelnoMP3")},
      {"auth", Zeros(5)},
      {"urat", Zeros(9)},
      {"ZLLG", Zeros(12)},
      {"loci", LocationBox("Home").substr(8, 20)},
      {"ZLTH", Box("ZLDA", "no image")},
      {"XMP_", "<no packet"},
  };
  for (const auto& [type, payload] : cases) {
    const Document file(Mp4(Box(type, payload)));
    // One bad child closes the whole box to listing, but its payload stays readable and the file
    // still opens.
    EXPECT_EQ(file.Names(Blob("/moov/") + type), "ParseResultNotImplemented") << type;
    EXPECT_EQ(file.GetBytes(Blob("/moov/") + type), payload) << type;
  }
}

TEST(BoxList, RefusesAMalformedTopLevel) {
  const Blob head = MovieFileType(MovieBrand::Mov);
  // A size of 0 inside user data only turns that box into bytes; directly in the movie it keeps
  // the file from opening. So do a 64-bit size of 0 and a tail of three bytes, too short for a
  // header.
  EXPECT_EQ(Document::TryOpen(Mov(Be32(0) + "udta")), ParseResultBadFormat);
  EXPECT_EQ(Document::TryOpen(head + Be32(1) + "skip" + Be64(0)), ParseResultBadFormat);
  EXPECT_EQ(Document::TryOpen(head + "cut"), ParseResultBadData);

  // A size beyond the end of the file is tolerated until the box is read, and an unedited file is
  // saved as it was.
  const Blob overrun = head + Be32(0xF0000000) + "skip" + Pattern(9);
  const Document file(overrun);
  EXPECT_EQ(file.Get("/skip"), "ParseResultBadData");
  ExpectSavedAs(file, overrun);
}

TEST(BoxList, RefusesToEditABoxThatTheFileCutsShort) {
  const Blob movie = MovieFileType(MovieBrand::Mp4) + Box("moov", Box("meta", Pattern(200)));
  const Document file(movie.substr(0, movie.size() - 1));
  // The new payload has the old length, so the refusal comes from the missing last byte and not
  // from a lack of room.
  EXPECT_EQ(file.Set("/moov/meta", Bytes8(Zeros(200))), ParseResultBadData);
  EXPECT_EQ(file.Remove("/moov/meta"), ParseResultBadData);
}

TEST(BoxList, StopsDescendingAtDepth32) {
  Blob nest;
  // Each size covers the headers from its own level inwards, 8 bytes apiece, and the final "x";
  // the innermost is 9. Recursion without a limit would go 100,000 levels deep.
  for (int level = 100'000; level > 0; --level) nest += Be32(8 * level + 1) + "udta";
  const Document file(Mov(nest + "x"));
  Blob path = "/moov";
  // The movie is depth 1, so 31 user data boxes reach depth 32, which still lists its child. That
  // child is kept as plain bytes.
  for (int depth = 1; depth < 32; ++depth) path += "/udta";
  EXPECT_EQ(file.Names(path), "[0]udta");
  EXPECT_EQ(file.Names(path + "/udta"), "ParseResultNotImplemented");
}

TEST(PlainBox, PicksSetsAndRemovesSingleBytes) {
  const Document file(Mp4UserData(Box("ZLDM", "ABC") + FreeBox(8)));
  EXPECT_EQ(file.Get("/moov/udta/ZLDM"), "Undefined[65,66,67]");
  EXPECT_EQ(file.Get("/moov/udta/ZLDM[1]"), "Byte 66");
  // Several indexes pick bytes in the order given: [2][0] yields 67 before 65.
  EXPECT_EQ(file.Get("/moov/udta/ZLDM[2][0]"), "Byte[67,65]");
  EXPECT_EQ(file.Get("/moov/udta/ZLDM[3]"), "ParseResultOutOfRange");
  EXPECT_EQ(file.Get("/moov/udta/ZLDM/Name"), "ParseResultNotFound");
  EXPECT_EQ(file.Get("/moov/udta[1]/ZLDM"), "ParseResultOutOfRange");
  EXPECT_EQ(file.Exists("/moov/udta/ZLDM[3]"), "false");
  EXPECT_EQ(file.Set("/moov/udta/ZLDM", Short(1)), ParseResultBadValueType);
  // Three bytes for two indexes do not match. Below, four indexes are more than the box has bytes,
  // which is a different error.
  EXPECT_EQ(file.Set("/moov/udta/ZLDM[0][1]", Bytes8("xyz")), ParseResultOutOfRange);
  EXPECT_EQ(file.Set("/moov/udta/ZLDM[0][1][2][3]", Bytes8("wxyz")), ParseResultTooLarge);
  EXPECT_EQ(file.Get("/moov/udta/ZLDM[*]"), "Undefined[65,66,67]");
  EXPECT_EQ(file.Remove("/moov/udta/ZLDM[*]"), ParseResultOutOfRange);
  // Values follow the order of the indexes as well: "c" goes to byte 2 and "a" to byte 0, which
  // makes "aBc".
  ASSERT_EQ(file.Set("/moov/udta/ZLDM[2][0]", Bytes8("ca")), ResultOk);
  ExpectSavedAs(file, Mp4UserData(Box("ZLDM", "aBc") + FreeBox(8)));
  // Both indexes refer to the bytes before the removal. Only "c" remains, and the padding grows
  // from 8 to 10.
  ASSERT_EQ(file.Remove("/moov/udta/ZLDM[1][0]"), ResultOk);
  ExpectSavedAs(file, Mp4UserData(Box("ZLDM", "c") + FreeBox(10)));
}

TEST(UuidBox, OffersItsExtendedTypeForReading) {
  const Document file(Mp4(MakerUuid(Box("ZLDM", "x"))));
  EXPECT_EQ(file.Names("/moov/uuid"), "[0]UuidData [0]ZLCV [0]ZLDM");
  EXPECT_EQ(file.GetBytes("/moov/uuid/UuidData"), Hex("101112131415161718191A1B1C1D1E1F"));
  // The extended type is the 16 bytes 10 to 1F, so byte 15 is 31 and byte 0 is 16.
  EXPECT_EQ(file.Get("/moov/uuid/UuidData[15][0]"), "Byte[31,16]");
  EXPECT_EQ(file.Get("/moov/uuid/UuidData[16]"), "ParseResultOutOfRange");
  EXPECT_EQ(file.Get("/moov/uuid/[1]UuidData"), "ParseResultNotFound");
  EXPECT_EQ(file.Exists("/moov/uuid/UuidData[16]"), "false");
  EXPECT_EQ(file.Set("/moov/uuid/UuidData[3]", Byte(1)), ParseResultNotImplemented);
  // In the subtree the same data is reached by its number instead of its name, and byte 3 is hex
  // 13.
  EXPECT_EQ(file.GetTree("/moov/uuid").Get("/{uint=0x10800}[3]"), "Byte 19");
}

TEST(FieldBox, ReadsEveryLayout) {
  const Document file(SampleMp4());
  const std::pair<const char*, const char*> values[] = {
      {"udta/manu/Manufacture", "Text Zelno"},
      {"udta/modl/ModelName", "Text Zelno Z1"},
      {"udta/cprt/Copyright", "Text None"},
      {"udta/auth/Language", "Short 5575"},
      {"udta/auth/Flags", "Long 0"},
      {"udta/auth/Version[0]", "Byte 0"},
      {"udta/auth/Version[1]", "ParseResultNotFound"},
      {"udta/auth/Copyright", "ParseResultNotFound"},
      {"udta/urat/StarRating", "Byte 3"},
      {"udta/loci/Latitude", "Long 3145728"},
      {"udta/loci/Astronomical_body", "Text earth"},
      {"uuid/ZLFB/Version", "Long 1"},
      {"uuid/ZLLG/GammaSetting", "Long 2"},
  };
  for (const auto& [path, value] : values) {
    EXPECT_EQ(file.Get(Blob("/moov/") + path), value) << path;
  }
  // The expected bytes are the second 16 of the pattern, so reading at the wrong offset would give
  // different ones.
  EXPECT_EQ(file.GetBytes("/moov/uuid/ZLFB/NextID"), Pattern(48).substr(16, 16));
  EXPECT_EQ(file.Names("/moov/udta/urat"), "Version Flags StarRating");
  EXPECT_EQ(file.Names("/moov/udta/loci"),
            "Version Flags Language Name Role Longitude Latitude Altitude Astronomical_body "
            "Additional_notes");
}

TEST(FieldBox, RefusesWhatDoesNotSuitAField) {
  const Document file(Mp4UserData(TextBox("auth", "A") + Box("ZLFB", Zeros(52)) +
                                  Box("ZLLG", Zeros(8)) + FreeBox(40000)));
  // A value can fail by its type, by its count or by its range: Flags has three bytes in the box,
  // so 0x1000000 is the first number that does not fit, and UID wants exactly 16 bytes of the
  // undefined type.
  const std::tuple<const char*, Value, Result> sets[] = {
      {"auth/Language", Short(0x8000), ParseResultUnexpectedClass},
      {"auth/Language", Long(1), ParseResultBadValueType},
      {"auth/Flags", Long(0x1000000), ParseResultUnexpectedClass},
      {"auth/Author", Texts({"a", "b"}), ParseResultBadValueType},
      {"auth/Author", Text(Blob(32767, 'x')), ParseResultTooLarge},
      {"ZLFB/UID", Bytes8(Zeros(15)), ParseResultUnexpectedClass},
      {"ZLFB/UID", Bytes8(Zeros(16), VariantType::Byte), ParseResultBadValueType},
      {"ZLLG/Author", Byte(1), ParseResultBadValueType},
  };
  for (const auto& [path, value, result] : sets) {
    EXPECT_EQ(file.Set(Blob("/moov/udta/") + path, value), result) << path;
  }
  EXPECT_EQ(file.Remove(kAuthor), ParseResultNotImplemented);
  EXPECT_EQ(file.Remove("/moov/udta/ZLFB"), ParseResultNotImplemented);
  EXPECT_EQ(file.Flags(), "");
  // This is the longest text accepted. One more letter was refused above although the padding of
  // 40000 had room, so the limit belongs to the field and not to the list.
  ASSERT_EQ(file.Set(kAuthor, Text(Blob(32766, 'x'))), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(kAuthor), "Text " + Blob(32766, 'x'));
}

TEST(FieldBox, WritesTheWholeLayoutOnceItChanges) {
  const Blob wide = Hex("FEFF 0041 00E9 0000");
  const Document file(Mp4UserData(FullBox("urat", 0, 0, Hex("AABBCC05")) + Box("ZLLG", Be32(7)) +
                                  FullBox("cprt", 0, 0, Be16(0) + wide) + LocationBox("") +
                                  FreeBox(20)));
  EXPECT_EQ(file.Get("/moov/udta/cprt/Copyright"), "Text Aé");
  EXPECT_EQ(file.Get("/moov/udta/ZLLG/GammaSetting"), "Long 0");
  Must(file.Set("/moov/udta/urat/StarRating", Byte(4)));
  Must(file.Set("/moov/udta/ZLLG/GammaSetting", Long(3)));
  Must(file.Set("/moov/udta/cprt/Flags", Long(0x010203)));
  Must(file.Set("/moov/udta/loci/Name", Text("Zürich")));
  ExpectSavedAs(file, Mp4UserData(RatingBox(4) + Box("ZLLG", Be32(7) + Be32(3)) +
                                  FullBox("cprt", 0, 0x010203, Be16(0) + wide) +
                                  LocationBox("Zürich") + FreeBox(9)));
}

TEST(BoxInterfaces, AParserFollowsItsPayloadToANewStream) {
  const auto parser = New<movie::CuxBaseAtomBlockParsePrivate_i>(ClassId::AtomBlockParser);
  const Blob payload = TextBox("auth", "A") + Box("ZLDM", "data");
  ASSERT_EQ(parser->Init(MemoryStream(payload).Get(), FourCC("udta"), payload.size()), ResultOk);
  const Tree tree(parser);
  Must(tree.Set("/{uint=0x61757468}/{uint=0x10806}", Text("Abc")));
  EXPECT_EQ(tree.Flags(), "modified resized");

  const auto target = MemoryStream("lead");
  // The target is not yet the stream that the parser works on, so there is nothing there to update
  // in place.
  EXPECT_EQ(parser->WriteInPlace(target.Get()), ParseResultNotOpened);
  Must(target->SetPosition(4));
  // The order matters: the whole payload is written behind "lead" first, and then Rebase makes the
  // target the parser's source and clears the flags.
  ASSERT_EQ(parser->WriteAt(target.Get(), 0), ResultOk);
  ASSERT_EQ(parser->Rebase(target.Get()), ResultOk);
  EXPECT_EQ(tree.Flags(), "");
  // The new bytes have the old length, so the box can be overwritten where it now lies.
  Must(tree.Set("/{uint=0x5A4C444D}", Bytes8("DATA")));
  ASSERT_EQ(parser->WriteInPlace(target.Get()), ResultOk);
  EXPECT_EQ(ContentOf(*target), "lead" + TextBox("auth", "Abc") + Box("ZLDM", "DATA"));
}

TEST(BoxInterfaces, EveryNodeClassAttachesAndCopiesItsBox) {
  using Node = movie::CuxBaseAtomNodePrivate_i;
  const std::pair<GUID, Blob> cases[] = {
      {ClassId::AtomNode, LargeBox("skip", "bytes")},
      {ClassId::AtomBlockNode, Box("udta", RatingBox(1))},
      {ClassId::AtomTHMNode, Box("ZLDA", MovieThumbnail())},
      {ClassId::AtomXMPNode, Box("XMP_", MovieXmpPacket())},
      {ClassId::AtomMdtaNode, Box("mdta", "key")},
      {ClassId::AtomLocaleTableNode, Box("ctry", Zeros(10))},
      {ClassId::AtomItemListBlockNode, Box("ilst", ItemBox(1, DataBox(1, "x")))},
      {ClassId::AtomItemListDataNode, DataBox(1, "x")},
  };
  for (const auto& [class_id, box] : cases) {
    const Ref<Node> node = NewInstance<Node>(class_id);
    // A node is unusable until Init has bound it to a box.
    EXPECT_EQ(node->LoadAll(), ParseResultNotBound);
    const auto source = MemoryStream(box);
    // Init gets the size and type as numbers and the stream placed behind those 8 bytes. The large
    // box has its 64-bit size still to be read from there.
    Must(source->SetPosition(8));
    const auto field = [&bytes = box](std::size_t at) {
      return static_cast<u32>(NumberAt(bytes, at, 4, Endian::Big));
    };
    ASSERT_EQ(node->Init(field(0), field(4), source.Get()), ResultOk) << box;
    Ref<CuxUnknown_i> copy;
    ASSERT_EQ(node->Clone(copy.Put()), ResultOk) << box;
    const auto target = MemoryStream();
    // The copy is written without having been loaded explicitly, and it must give the whole box
    // back, header included.
    EXPECT_EQ(As<Node>(copy)->WriteTo(target.Get()), ResultOk);
    EXPECT_EQ(ContentOf(*target), box);
  }
}

}  // namespace
}  // namespace cux::test
