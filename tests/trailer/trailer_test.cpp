/*
 * Checks how the optional-data trailer behind an image is read, edited and saved, along with the
 * application data and XMP hosted in its records. TrailerFile puts built trailer bytes behind a
 * fixed body, opens the block from the end of the stream and saves it in place or by a full
 * rewrite. After either save the block is rebased on the stream, so later edits are measured
 * against the bytes just written.
 */
#include <gtest/gtest.h>

#include "paths/interfaces/format_interfaces.h"
#include "paths/language/query_parser.h"
#include "support/faulty_stream.h"
#include "support/hosted_block.h"
#include "support/jpeg_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

const Blob kBody = Pattern(200);

// The stream stands at its end when Init is called, because the footer lies in the last 64 bytes.
// The result of Init goes back to the caller, so that refusals can be tested.
Result OpenAtEnd(Block& trailer, CuxStream_i& stream) {
  Must(stream.Seek(0, kSeekEnd));
  return trailer.Init(&stream, kLittleEndian, 0, 0);
}

/// A trailer behind kBody, driven as a root would.
class TrailerFile : public Tree {
 public:
  // An empty trailer skips Init, which leaves the block as one that is yet to be created.
  explicit TrailerFile(const Blob& trailer)
      : Tree(New<Block>(ClassId::OptionalBlockParser)), stream_(MemoryStream(kBody + trailer)) {
    if (!trailer.empty()) Must(OpenAtEnd(Private(), *stream_));
  }

  Block& Private() const { return static_cast<Block&>(Parser()); }
  Blob Stored() const { return ContentOf(*stream_).substr(kBody.size()); }

  Result SaveInPlace() const {
    const Result result = Private().WriteInPlace(stream_.Get());
    return Failed(result) ? result : Private().Rebase(stream_.Get(), 0);
  }

  /// Over the old trailer, whose records may not have been read.
  void Rewrite() const {
    Must(stream_->SetPosition(kBody.size()));
    Must(Private().WriteAt(stream_.Get(), 0, nullptr));
    u64 end = 0;
    Must(stream_->GetPosition(&end));
    // A shorter trailer would leave old bytes behind its new end. With no records left, the end is
    // at 200 and just the body remains.
    Must(stream_->SetSize(end));
    Must(Private().Rebase(stream_.Get(), 0));
  }

  /// From the trailer's start.
  std::optional<u64> OffsetOf(const char16_t* path) const {
    u32 offset = 0;
    bool found = false;
    Must(Private().GetOffsetOf(ParsedPath(path, kFormatNone).Get(), &offset, &found));
    return found ? std::optional(offset - kBody.size()) : std::nullopt;
  }

 private:
  Ref<CuxStream_i> stream_;
};

Blob AppDataTrailer(const Blob& block) { return Trailer(TrailerRecord(kTrailerAppDataId, block)); }

TEST(Trailer, ReadsRecordsAndWhatTheyHost) {
  const TrailerFile file(SampleTrailer());
  EXPECT_EQ(file.Names("/"), "{uint=3} {uint=245} optionalxmp");
  EXPECT_EQ(file.Names("/{uint=245}"), "{uint=1} {uint=3}");
  EXPECT_EQ(file.Names("/{uint=3}"), "ParseResultNotImplemented");
  // Indices pick bytes in the order given, so [4][0] yields 69 and 65, while one index alone gives
  // a single Byte and no array. An index past the end fails in Get but is merely false for Exists.
  // The id 256 is an error for both at the top level, yet just not found inside the application
  // data.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/{uint=3}[*]", "Byte[65,66,67,68,69]", "true"},
      {"/{uint=3}[2]", "Byte 67", "true"},
      {"/{uint=3}[4][0]", "Byte[69,65]", "true"},
      {"/{uint=3}[5]", "ParseResultOutOfRange", "false"},
      {"/[1]{uint=3}", "ParseResultOutOfRange", "false"},
      {"/{uint=256}", "ParseResultOutOfRange", "ParseResultOutOfRange"},
      {"/{uint=4}", "ParseResultNotFound", "false"},
      {"/{uint=3}/{uint=1}", "ParseResultNotFound", "false"},
      {"/{uint=245}[1]", "ParseResultOutOfRange", "false"},
      {"/{uint=245}/{uint=3}", "Byte[49,50,51,52,53]", "true"},
      {"/{uint=245}/{uint=3}[5]", "ParseResultOutOfRange", "false"},
      {"/{uint=245}/{uint=256}/{uint=1}", "ParseResultNotFound", "false"},
      {"/{uint=246}", "Object", "true"},
  };
  for (const auto& [path, value, exists] : cases) {
    EXPECT_EQ(file.Get(path), value) << path;
    EXPECT_EQ(file.Exists(path), exists) << path;
  }
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Written(), SampleTrailer());
}

TEST(Trailer, ShortRecordsReadDifferentlyInAnAppDataBlock) {
  const Blob block = AppDataRecord(1, "x", 1) + AppDataRecord(246, "", 4);
  const TrailerFile file(
      Trailer(TrailerRecord(1, "x") + TrailerRecord(2, "") + TrailerRecord(0xF5, block)));
  // A single byte is an array in the trailer but a plain Byte in the application data. An empty
  // record reads as Empty in the one and as not found in the other, although Names still lists it
  // there.
  EXPECT_EQ(file.Get("/{uint=1}"), "Byte[120]");
  EXPECT_EQ(file.Get("/{uint=2}"), "Empty");
  EXPECT_EQ(file.Get("/{uint=245}/{uint=1}"), "Byte 120");
  EXPECT_EQ(file.Get("/{uint=245}/{uint=246}"), "ParseResultNotFound");
  EXPECT_EQ(file.Names("/{uint=245}"), "{uint=1} optionalxmp");
}

TEST(Trailer, BytesThatAreNoTrailerAreToldFromAFailingStream) {
  const Blob sound = Trailer(TrailerRecord(1, "abc"));
  const std::size_t footer = sound.size() - 64;
  const Blob cases[] = {
      "tiny",
      kBody + Patched(sound, footer + 59, "x"),
      kBody + Patched(sound, footer + 20, Be32(0xFFFFFFF0)),
      kBody + Patched(sound, 24, Be32(12)),
      kBody + Patched(sound, 28, "x"),
      kBody + Patched(Trailer(""), 24, Be32(8)),
  };
  const auto trailer = [] { return New<Block>(ClassId::OptionalBlockParser); };
  for (const Blob& bytes : cases) {
    EXPECT_EQ(OpenAtEnd(*trailer(), *MemoryStream(bytes)), ParseResultBadFormat);
  }

  FaultyStream plain(kBody);
  EXPECT_EQ(OpenAtEnd(*trailer(), plain), ParseResultBadFormat);
  EXPECT_EQ(plain.reads, 1u);

  // Each round fails a later read, until the count of reads shows that the fault was not reached
  // and Init has no more reads to cover. The error has to stay ResultReadFailed, as
  // ParseResultBadFormat would pass for a file without a trailer.
  for (u64 n = 0;; ++n) {
    FaultyStream stream(kBody + SampleTrailer());
    stream.failing_read = n;
    const Result result = OpenAtEnd(*trailer(), stream);
    if (stream.reads <= n) break;
    EXPECT_EQ(result, ResultReadFailed) << n;
  }
}

TEST(Trailer, RewriteSortsDropsRepeatsAndClampsLengths) {
  // The record claims 0xFFFFFFF0 bytes but has four behind it, so its length is cut to 4.
  const Blob overlong = Hex("FF FF 00 01 FFFFFFF0") + "rest";
  const TrailerFile file(Patched(
      Trailer(TrailerRecord(7, "first") + TrailerRecord(7, "second") + overlong, 5), 20, "kept"));
  file.Rewrite();
  // Records come out by ascending id, and the first of the two records 7 wins. The bytes at offset
  // 20 and the 5 in the footer are carried over.
  EXPECT_EQ(file.Stored(),
            Patched(Trailer(TrailerRecord(1, "rest") + TrailerRecord(7, "first"), 5), 20, "kept"));
  EXPECT_EQ(file.GetBytes("/{uint=7}"), "first");
}

TEST(Trailer, NewTrailerIsWrittenAndRemoved) {
  const TrailerFile file("");
  // With the '@[2:1],' prefix Set does not create what is missing. Neither this refusal nor the
  // next one leaves a mark in Flags.
  EXPECT_EQ(file.Set("@[2:1],/{uint=3}", Bytes8("x")), ParseResultNotCreated);
  EXPECT_EQ(file.Set("/{uint=3}", Short(1)), ParseResultBadValueType);
  EXPECT_EQ(file.Flags(), "");
  Must(file.Set("/{uint=3}", Bytes8("ABCDE")));
  EXPECT_EQ(file.SaveInPlace(), ParseResultNotOpened);
  Must(Query<CuxBaseOptionalBlockParsePrivate_i>(file.Private())->SetFooterTail(0x01020304));
  file.Rewrite();
  EXPECT_EQ(file.Stored(), Trailer(TrailerRecord(3, "ABCDE"), 0x01020304));
  EXPECT_EQ(file.Flags(), "");

  Must(file.Remove("/"));
  EXPECT_EQ(file.Get("/{uint=3}"), "ParseResultNotFound");
  file.Rewrite();
  EXPECT_EQ(file.Stored(), "");
}

TEST(Trailer, BytesAreEditedByIndex) {
  const TrailerFile file(Trailer(TrailerRecord(3, "ABCDE")));
  EXPECT_EQ(file.Set("/{uint=3}[0][1]", Bytes8("x")), ParseResultOutOfRange);
  EXPECT_EQ(file.Set("/{uint=3}[0][5]", Bytes8("xy")), ParseResultOutOfRange);
  // Six indices are more than the record has bytes, which is reported as too large and not as out
  // of range.
  EXPECT_EQ(file.Remove("/{uint=3}[0][1][2][3][4][5]"), ParseResultTooLarge);
  Must(file.Set("/{uint=3}[4][1]", Bytes8("xy")));
  Must(file.SaveInPlace());
  EXPECT_EQ(file.Stored(), Trailer(TrailerRecord(3, "AyCDx")));
  Must(file.Remove("/{uint=3}[3][0]"));
  EXPECT_EQ(file.GetBytes("/{uint=3}"), "yCx");
  EXPECT_EQ(file.Flags(), "modified resized");
}

TEST(Trailer, RecordWrittenEmptyHasNoRoomLeft) {
  const TrailerFile file(Trailer(TrailerRecord(3, "AB") + TrailerRecord(4, "next")));
  Must(file.Remove("/{uint=3}[0][1]"));
  // The emptied record is written with length 0 and record 4 follows at once. Two new bytes then
  // have no room in place, although the record once held two.
  file.Rewrite();
  Must(file.Set("/{uint=3}", Bytes8("xy")));
  EXPECT_EQ(file.SaveInPlace(), ParseResultNotOpened);
  EXPECT_EQ(file.Stored(), Trailer(TrailerRecord(3, "") + TrailerRecord(4, "next")));
}

TEST(Trailer, CopiesLeaveNoTraceInLaterSaves) {
  const Blob block = AppDataRecord(3, "12345", 8);
  const TrailerFile file(Trailer(TrailerRecord(0xF5, block) + TrailerRecord(1, "abc")));
  Must(file.Set("/{uint=1}", Bytes8("xyz")));
  // The copy takes over the pending edit and its flag, but a removal in the copy does not reach
  // the file.
  const Tree copy = file.GetTree("/");
  EXPECT_EQ(copy.Flags(), "modified");
  Must(copy.Remove("/{uint=245}"));
  EXPECT_EQ(file.GetBytes("/{uint=245}"), block);
  EXPECT_EQ(file.OffsetOf(u"/{uint=245}/{uint=3}"), 28 + 8 + 48);
  Must(file.SaveInPlace());

  Must(file.Set("/{uint=245}/{uint=3}", Bytes8("678")));
  Must(file.SaveInPlace());
  EXPECT_EQ(file.Stored(),
            Trailer(TrailerRecord(0xF5, AppDataRecord(3, "678", 8)) + TrailerRecord(1, "xyz")));
  file.Rewrite();
  // The rewrite puts record 1 in front of 245. Its header of 8 bytes and the 3 bytes of "xyz" move
  // the hosted value by 11.
  EXPECT_EQ(file.OffsetOf(u"/{uint=245}/{uint=3}"), 28 + 11 + 8 + 48);
  EXPECT_EQ(file.OffsetOf(u"/{uint=2}"), std::nullopt);
}

TEST(Trailer, UnparsableHostedRecordStaysBytes) {
  const Blob record = AppDataRecord(9, "ab", 2);
  const std::pair<u8, Blob> cases[] = {
      {kTrailerXmpId, "<not xml"},
      {kTrailerAppDataId, record + record},
      {kTrailerAppDataId, Patched(record, 32, Le32(0x100))},
      {kTrailerAppDataId, Patched(record, 40, Le32(3))},
      {kTrailerAppDataId, Patched(record, 44, Le32(0xFFFFFFFF))},
  };
  for (const auto& [id, bytes] : cases) {
    const TrailerFile file(Trailer(TrailerRecord(id, bytes)));
    const std::string path = "/{uint=" + std::to_string(id) + "}";
    EXPECT_EQ(file.GetBytes(path), bytes);
    // Bytes that cannot be parsed are carried along when they were already stored, but are not
    // accepted as a new value.
    EXPECT_TRUE(Failed(file.Set(path, Bytes8(bytes))));
    Must(file.Set("/{uint=1}", Bytes8("x")));
    file.Rewrite();
    EXPECT_EQ(file.Stored(), Trailer(TrailerRecord(1, "x") + TrailerRecord(id, bytes)));
  }
}

TEST(Trailer, HostedRecordIsReplacedInPlaceAndEditedAgain) {
  const TrailerFile file(AppDataTrailer(AppDataRecord(3, "12345", 8)));
  // Both blocks have a value area of 8, so the new one has the stored length and can be saved in
  // place.
  Must(file.Set("/{uint=245}", Bytes8(AppDataRecord(4, "ab", 8))));
  EXPECT_EQ(file.Flags(), "modified");
  Must(file.SaveInPlace());
  Must(file.Set("/{uint=245}/{uint=4}[1]", Byte('x')));
  Must(file.SaveInPlace());
  EXPECT_EQ(file.Stored(), AppDataTrailer(AppDataRecord(4, "ax", 8)));
}

TEST(Trailer, NewXmpRecordHasRoomForLaterEdits) {
  const Document file(SmallJpeg());
  Must(file.Set("/optionaldata/optionalxmp/dc:format", Text("image/jpeg")));
  Must(file.Save());
  // The file grows by 92 bytes for a trailer without records, 8 for the record's header and 65502
  // for the XMP. That room takes the second property, so Flags shows modified without resized.
  EXPECT_EQ(file.Content().size(), SmallJpeg().size() + 92 + 8 + 65502);
  Must(file.Set("/optionaldata/optionalxmp/dc:source", Text("a scan")));
  EXPECT_EQ(file.Flags(), "modified");
  EXPECT_EQ(file.SavedAndReopened().Get("/optionaldata/optionalxmp/dc:source"), "Text a scan");
}

TEST(AppData, AreaGrowsButNeverShrinks) {
  HostedBlock block(ClassId::ZRCAppDataParser,
                    AppDataRecord(3, "12345", 8) + AppDataRecord(1, "wxyz", 4));
  Must(block.Set("/{uint=3}", Bytes8(Pattern(10))));
  EXPECT_EQ(block.SaveInPlace(), ParseResultNotOpened);
  Must(block.Set("/{uint=3}", Bytes8(Pattern(8))));
  // Ten bytes did not fit the area of 8, so saving in place was refused. The eight bytes set
  // afterwards are written in an area of 10.
  EXPECT_EQ(block.Written(), AppDataRecord(1, "wxyz", 4) + AppDataRecord(3, Pattern(8), 10));
  Must(block.Set("/{uint=3}", Bytes8("abcdef")));
  EXPECT_EQ(block.Flags(), "modified");
  Must(block.Remove("/{uint=3}[0]"));
  Must(block.Remove("/{uint=1}[0][1][2][3]"));
  // An emptied record still counts as present until the block is rebuilt, so a Set that must not
  // create finds it. Rebuild drops the record, and the same Set is refused.
  EXPECT_EQ(block.Set("@[2:1],/{uint=1}", Bytes8("x")), ResultOk);
  Must(block.Remove("/{uint=1}[0]"));
  block.Rebuild();
  EXPECT_EQ(block.Set("@[2:1],/{uint=1}", Bytes8("x")), ParseResultNotCreated);
  EXPECT_EQ(block.Content(), HostedBlock::Framed(AppDataRecord(3, "bcdef", 8)));

  Must(block.Set("/{uint=2}", Bytes8("new")));
  EXPECT_EQ(block.Flags(), "modified resized");
  EXPECT_EQ(block.Written(), AppDataRecord(2, "new", 3) + AppDataRecord(3, "bcdef", 8));
}

TEST(AppData, LoadAllEndsTheNeedForTheStream) {
  FaultyStream stream(kBody + SampleTrailer());
  const Ref<Block> trailer = New<Block>(ClassId::OptionalBlockParser);
  Must(OpenAtEnd(*trailer, stream));
  Must(trailer->LoadAll());
  // Later reads would find nothing here, so the trailer has to be written from memory.
  stream.content.clear();
  EXPECT_EQ(Tree(trailer).Written(), SampleTrailer());
}

}  // namespace
}  // namespace cux::test
