/*
 * Builds small TIFF files in memory, edits them through path queries on a Document, and checks
 * both what the reader returns and which bytes a save leaves behind. Most checks go through a save
 * and a reopen, while IfdView reads the raw records, so that a mistake shared by reader and writer
 * would still show. Flags tells the two kinds of save apart: "modified" alone means that every
 * edit fits where the old value lay, and "modified resized" that something has to move. Tests on
 * EntryTest run once for each byte order; the plain Entry tests fix the order or do not depend on
 * it.
 */
#include <gmock/gmock.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"
#include "support/zrw_builder.h"

namespace cux::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

/// A tag without a meaning, and its path.
constexpr std::uint16_t kTag = 0xC000;
// Spells kTag as a path, so the two must change together. Several tests also write kTag + 1 into a
// file and look it up as 0xC001.
const std::string kEntry = "/ifd/{ushort=0xC000}";
const std::string kFormat = "/ifd/xmp/<xmpsimple>dc:format";
const std::string kModelPath = "/ifd/{ushort=0x0110}";

/// Adds an entry, so that the next save rebuilds the file.
void Grow(const Tree& file) { Must(file.Set("/ifd/{ushort=0xC100}", Text("a new entry"))); }

// Carries the byte order of the current run. Tests that compare raw numbers must pass the same
// GetParam() to their helpers, or they would look for bytes of the other order.
class EntryTest : public ::testing::TestWithParam<Endian> {
 protected:
  static Blob Tiff(const Ifd& ifd) { return BuildTiff({ifd}, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, EntryTest, ::testing::Values(Endian::Little, Endian::Big));

// Each value is copied from one entry to a new one, which makes the writer encode what the reader
// decoded; type and bytes must then match the source. Floating-point numbers are given as bit
// patterns: 0x3FC00000 is 1.5 and 0x4004000000000000 is 2.5. Two shorts take four bytes and fit in
// the record, three take six and lie outside it, so both places are covered. A number like 513,
// 0x0201, has two different bytes and reveals a wrong swap.
TEST_P(EntryTest, EveryTypeIsReadAndWrittenBackByteForByte) {
  const struct {
    std::uint16_t type;
    Ifd::Numbers numbers;
    const char* read;
  } cases[] = {
      {1, {200}, "Byte 200"},
      {3, {1, 513}, "Short[1,513]"},
      {3, {1, 2, 513}, "Short[1,2,513]"},
      {4, {70000}, "Long 70000"},
      {5, {1, 250}, "Rational 1/250"},
      {6, {-1, 2}, "SByte[-1,2]"},
      {7, {1, 2, 3, 4, 5}, "Undefined[1,2,3,4,5]"},
      {8, {-300}, "SShort -300"},
      {9, {-70000, 1}, "SLong[-70000,1]"},
      {10, {-1, 3, 2, 3}, "SRational[-1/3,2/3]"},
      {11, {0x3FC00000}, "Float 1.5"},
      {12, {0x4004000000000000}, "Double 2.5"},
  };
  for (const auto& c : cases) {
    const Blob original = Tiff(Ifd().Values(kTag, c.type, c.numbers));
    const Document file(original);
    EXPECT_EQ(file.Get(kEntry), c.read);
    ASSERT_EQ(file.Set("/ifd/{ushort=0xC001}", file.GetValue(kEntry)), ResultOk);
    const IfdView saved(file.SavedCopy());
    EXPECT_EQ(saved.Type(0xC001), c.type);
    EXPECT_EQ(saved.Value(0xC001), IfdView(original).Value(kTag)) << c.read;
    // The entry that nobody edited goes through the same save, so it must come out with the same
    // bytes as its copy.
    EXPECT_EQ(saved.Value(kTag), saved.Value(0xC001)) << c.read;
  }
}

// Pins what a reader sees for values that break the usual form. A zero denominator becomes one, so
// 5/0 reads as 5/1, while 0/0 stays as it is. Text ends at its first NUL, or at its count if it
// has none. A count of zero gives an empty value for shorts but an empty text for ASCII, and the
// unknown type 99 gives an error instead of a value.
TEST_P(EntryTest, OddValuesReadAsTheyAreMeant) {
  const Document file(Tiff(Ifd()
                               .Values(1, kRationalField, {5, 0, 0, 0})
                               .Data(2, "no NUL", kAsciiField)
                               .Data(3, Blob("one\0two\0", 8), kAsciiField)
                               .Raw(4, kShortField, 0, 0)
                               .Raw(5, 99, 1, 7)
                               .Data(6, "Ren\xE9", kAsciiField)
                               .Data(7, "Ren\xC3\xA9", kAsciiField)
                               .Raw(8, kAsciiField, 0, 0)));
  EXPECT_EQ(file.Get("/ifd/{ushort=1}"), "Rational[5/1,0/0]");
  EXPECT_EQ(file.Get("/ifd/{ushort=2}"), "Text no NUL");
  EXPECT_EQ(file.Get("/ifd/{ushort=3}"), "Text one");
  EXPECT_EQ(file.Get("/ifd/{ushort=4}"), "Empty");
  // Some cameras leave a text without even its NUL.
  EXPECT_EQ(file.Get("/ifd/{ushort=8}"), "Text ");
  EXPECT_EQ(file.Get("/ifd/{ushort=5}"), "ParseResultNullArgument");
  // Text that is not UTF-8 is taken for the ANSI code page, so it survives being set back.
  EXPECT_EQ(file.Get("/ifd/{ushort=6}"), "Text Ren\u00E9");
  // The bytes C3 A9 are valid UTF-8 for one character, so they read the same as the single byte E9
  // above, which is not valid UTF-8.
  EXPECT_EQ(file.Get("/ifd/{ushort=7}"), "Text Ren\u00E9");
  const Document ansi(Tiff(Ifd().Data(6, "Ren\xE9", kAsciiField)));
  ASSERT_EQ(ansi.Set("/ifd/{ushort=6}", ansi.GetValue("/ifd/{ushort=6}")), ResultOk);
  EXPECT_EQ(ansi.SavedAndReopened().Get("/ifd/{ushort=6}"), "Text Ren\u00E9");
}

// Indexes pick elements in the order in which they are written, so [2][0] on 10, 11, 12 gives 12
// and then 10. Get and Exists are checked side by side because they can differ: an index on a text
// is not implemented for reading, yet the entry exists. The tag 0x10001 does not fit in 16 bits,
// so both calls refuse it.
TEST(Entry, IndexesSelectElements) {
  const Document file(BuildTiff({Ifd().Shorts(kTag, {10, 11, 12}).Ascii(1, "text")}));
  const struct {
    std::string path;
    const char* read;
    const char* exists;
  } cases[] = {
      {kEntry + "[1]", "Short 11", "true"},
      {kEntry + "[2][0]", "Short[12,10]", "true"},
      {kEntry + "[*]", "Short[10,11,12]", "true"},
      {kEntry + "[3]", "ParseResultOutOfRange", "false"},
      {kEntry + "/{ushort=1}", "ParseResultNotFound", "false"},
      {"/ifd/{ushort=1}[0]", "ParseResultNotImplemented", "true"},
      {"/ifd/{ushort=2}", "ParseResultNotFound", "false"},
      {"/ifd/[1]{ushort=1}", "ParseResultOutOfRange", "true"},
      {"/ifd/{uint=0x10001}", "ParseResultOutOfRange", "ParseResultOutOfRange"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file.Get(c.path), c.read) << c.path;
    EXPECT_EQ(file.Exists(c.path), c.exists) << c.path;
  }
}

// With indexes, the values go to the listed elements one by one, and surplus values are inserted
// behind the last: 8 and 9 at [0] turn 1,2,3,4 into 8,9,2,3,4. An index equal to the count
// appends, so [4][1] puts 8 at the end and 9 at element 1. More indexes than values, or an index
// beyond the count, is refused and changes nothing. Removal needs an element that exists, so [4]
// fails there, and removing every element removes the entry itself.
TEST_P(EntryTest, ElementsAreSetAndRemoved) {
  const Value pair = Array(VariantType::Long, {8, 9});
  const struct {
    const char* indexes;
    Value value;  // Null removes.
    Result result;
    const char* after;
  } cases[] = {
      {"[0]", pair, ResultOk, "Long[8,9,2,3,4]"},
      {"[4]", pair, ResultOk, "Long[1,2,3,4,8,9]"},
      {"[4][1]", pair, ResultOk, "Long[1,9,3,4,8]"},
      {"", Long(7), ResultOk, "Long 7"},
      {"[5]", pair, ParseResultOutOfRange, "Long[1,2,3,4]"},
      {"[0][1][2]", pair, ParseResultOutOfRange, "Long[1,2,3,4]"},
      {"", Short(7), ParseResultBadValueType, "Long[1,2,3,4]"},
      {"", Scalar(VariantType::ULongLong, 7), ParseResultBadValueType, "Long[1,2,3,4]"},
      {"[1][3]", nullptr, ResultOk, "Long[1,3]"},
      {"[4]", nullptr, ParseResultOutOfRange, "Long[1,2,3,4]"},
      {"[3][0][2][1]", nullptr, ResultOk, "ParseResultNotFound"},
  };
  for (const auto& c : cases) {
    // The value takes 16 bytes and another entry follows it. An edit that grows it to six longs,
    // 24 bytes, must not run over the neighbour, which is read again after the save.
    const Document file(Tiff(Ifd().Longs(kTag, {1, 2, 3, 4}).Ascii(kTag + 1, "neighbour")));
    const std::string path = kEntry + c.indexes;
    EXPECT_EQ(c.value ? file.Set(path, c.value) : file.Remove(path), c.result) << path;
    EXPECT_EQ(file.Get(kEntry), c.after) << path;
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kEntry), c.after) << path;
    EXPECT_EQ(saved.Get("/ifd/{ushort=0xC001}"), "Text neighbour") << path;
  }
}

// Three shorts take six bytes outside the record. Without the first, the remaining four bytes fit
// in the record, so the value moves there and the save counts as resized. Two shorts already lie
// in the record, and taking one away leaves the other there, hence only "modified".
TEST_P(EntryTest, OnlyAValueThatKeepsItsSizeOrItsRecordStaysInPlace) {
  const Blob original = Tiff(Ifd().Shorts(kTag, {1, 2, 3}).Ascii(kTag + 1, "neighbour"));
  // A value that shrinks moves as well: the room that it had becomes free, and holds no old bytes.
  const Document shrunk(original);
  ASSERT_EQ(shrunk.Remove(kEntry + "[0]"), ResultOk);
  EXPECT_EQ(shrunk.Flags(), "modified resized");
  EXPECT_EQ(shrunk.SavedAndReopened().Get(kEntry), "Short[2,3]");
  const std::uint32_t old_value = IfdView(original).ValueOffset(kTag);
  EXPECT_EQ(shrunk.Content().substr(old_value, 6), Zeros(6));
  const Document inside(Tiff(Ifd().Shorts(kTag, {1, 2}).Ascii(kTag + 1, "neighbour")));
  ASSERT_EQ(inside.Remove(kEntry + "[0]"), ResultOk);
  EXPECT_EQ(inside.Flags(), "modified");

  // A removal lets the type change, and does not make the entry forget how much room it has.
  const Document retyped(original);
  // The second round shows that the long text of the first did not become the entry's measure.
  // Room is still counted as the six bytes in the file, so the same 24 bytes with their NUL are
  // too many again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(retyped.Remove(kEntry), ResultOk);
    ASSERT_EQ(retyped.Set(kEntry, Text("far more than six bytes")), ResultOk);
    EXPECT_EQ(retyped.Flags(), "modified resized");
  }
  ASSERT_EQ(retyped.Remove(kEntry), ResultOk);
  // In UTF-8 this text takes five bytes and a NUL, exactly the six bytes that the three shorts
  // had, so it goes back to the old place.
  ASSERT_EQ(retyped.Set(kEntry, Text("gr\u00FCn")), ResultOk);
  EXPECT_EQ(retyped.Flags(), "modified");
  EXPECT_EQ(retyped.SavedAndReopened().Get(kEntry), "Text gr\u00FCn");
}

// Two entries point at the same eight bytes at offset 8, which the lead fills with 72/1. The new
// value has the same size and would normally be written over the old one, but that would change
// the other entry too. The edited entry must therefore get bytes of its own, even if the other one
// sits in a directory that has not been read yet.
TEST(Entry, AnEditOfSharedBytesLeavesTheOtherEntryAlone) {
  const Ifd one = Ifd().Raw(kTag, kRationalField, 1, 8);
  // Directories that nobody has asked for, down to the maker's note and the one below Exif.
  const Ifd interop = Ifd().Sub(kInteropTag, one);
  const std::pair<Ifd, const char*> cases[] = {
      {Ifd(one).Raw(kTag + 1, kRationalField, 1, 8), "/ifd/{ushort=0xC001}"},
      {Ifd(one).Sub(kGpsTag, one), "/ifd/gps/{ushort=0xC000}"},
      {Ifd(one).Sub(kExifTag, interop), "/ifd/exif/interop/{ushort=0xC000}"},
      {WithCameraTags(one, OwnNote().Raw(kTag, kRationalField, 1, 8)),
       "/ifd/exif/makernote/{ushort=0xC000}"},
  };
  for (const auto& [ifd, other] : cases) {
    const Document file(
        BuildTiff({Ifd(ifd).Shorts(1, {1})}, Endian::Little, {.lead = Le32(72) + Le32(1)}));
    // An edit elsewhere comes first: sharing alone must not make the save a resizing one, only an
    // edit of the shared value may.
    Must(file.Set("/ifd/{ushort=1}", Short(2)));
    EXPECT_EQ(file.Flags(), "modified");
    ASSERT_EQ(file.Set(kEntry, Scalar(VariantType::Rational, Ratio(300, 1))), ResultOk);
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kEntry), "Rational 300/1");
    EXPECT_EQ(saved.Get(other), "Rational 72/1");
  }
}

TEST(Entry, AnEditOfBytesThatADirectoryBehindTakesLeavesThemAlone) {
  // The directories of the chain that nobody has asked for: the last, whose records tell all, with
  // a value or a picture over the edited bytes; one that another follows; one whose strips are
  // listed outside its records.
  const Ifd one = Ifd().Raw(kTag, kRationalField, 1, 8);
  // Tags 0x0201 and 0x0202 hold the offset and length of an embedded JPEG picture, here the same
  // eight bytes at offset 8 that the edited rational uses.
  const Ifd picture = Ifd().Raw(0x0201, kLongField, 1, 8).Longs(0x0202, {8});
  const std::string value = "/[1]ifd/{ushort=0xC000}";
  // Each vector is appended behind the first directory. In the strip case, two longs per list take
  // eight bytes, too many for a record, so where the strips lie can only be learned by following
  // the offsets of those lists.
  const std::pair<std::vector<Ifd>, std::string> cases[] = {
      {{one}, value},
      {{picture}, "/[1]ifd/image"},
      {{one, Ifd().Shorts(1, {1})}, value},
      {{Ifd(one).Longs(0x0111, {8, 8}).Longs(0x0117, {1, 1})}, value},
      {{Ifd().Shorts(1, {1}), one}, "/[2]ifd/{ushort=0xC000}"},
  };
  const Blob rational = Le32(72) + Le32(1);
  for (const auto& [behind, other] : cases) {
    SCOPED_TRACE(other);
    std::vector<Ifd> chain = {Ifd(one).Shorts(1, {1})};
    chain.insert(chain.end(), behind.begin(), behind.end());
    const Document file(BuildTiff(chain, Endian::Little, {.lead = rational}));
    Must(file.Set("/ifd/{ushort=1}", Short(2)));
    EXPECT_EQ(file.Flags(), "modified");
    ASSERT_EQ(file.Set(kEntry, Scalar(VariantType::Rational, Ratio(300, 1))), ResultOk);
    // The rational keeps its size, so "resized" can only come from the bytes being shared with a
    // directory behind.
    EXPECT_EQ(file.Flags(), "modified resized");
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kEntry), "Rational 300/1");
    if (other.ends_with("image")) {
      EXPECT_EQ(saved.GetBytes(other), rational);
    } else {
      EXPECT_EQ(saved.Get(other), "Rational 72/1");
    }
  }

  // Once asked for, the directory behind tells of its own edits.
  const Document file(BuildTiff({one, one}, Endian::Little, {.lead = rational}));
  // Reading this value loads the second directory before it is edited. This time the edit is made
  // there, and the first directory is the one that must keep 72/1.
  ASSERT_EQ(file.Get(value), "Rational 72/1");
  ASSERT_EQ(file.Set(value, Scalar(VariantType::Rational, Ratio(300, 1))), ResultOk);
  EXPECT_EQ(file.Flags(), "modified resized");
  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.Get(value), "Rational 300/1");
  EXPECT_EQ(saved.Get(kEntry), "Rational 72/1");
}

// A refused set must leave no trace, neither an empty entry nor a parent made on the way: the bad
// index below the missing Exif directory must not leave that directory behind. The prefix @[2:1]
// forbids creation, so a missing entry gives ParseResultNotCreated. Names and Flags are checked
// once at the end, for all four failures together.
TEST(Entry, ASetThatFailsOrIsForbiddenCreatesNothing) {
  const Document file(BuildTiff({Ifd().Shorts(1, {1})}));
  EXPECT_EQ(file.Set("@[2:1]," + kEntry, Short(1)), ParseResultNotCreated);
  EXPECT_EQ(file.Set(kEntry, Texts({"a", "b"})), ParseResultBadValueType);
  EXPECT_EQ(file.Set(kEntry, file.GetValue("/ifd")), ParseResultNotImplemented);
  EXPECT_EQ(file.Set("/ifd/exif/{ushort=1}[5]", Short(1)), ParseResultOutOfRange);
  EXPECT_EQ(file.Names("/ifd"), "{uint=1}");
  EXPECT_EQ(file.Flags(), "");
}

TEST(Entry, WhatIsRemovedIsNotBroughtBackWhereNothingMayBeCreated) {
  // The values to set back come from a second document, since they are gone from the one under
  // test once their entry is removed.
  const Document model(SampleTiff());
  const struct {
    std::string removed;
    std::string path;
    Value value;
  } cases[] = {
      {kModelPath, kModelPath, Text("Z")},
      {"/ifd/exif", "/ifd/exif", model.GetValue("/ifd/exif")},
      {"/ifd/exif", "/ifd/exif/{ushort=0x8827}", Short(100)},
      {"/ifd/xmp", "/ifd/xmp", model.GetValue("/ifd/xmp")},
      {"/ifd/image", "/ifd/image", Bytes8(Pattern(256))},
  };
  for (const auto& c : cases) {
    const Document file(SampleTiff());
    ASSERT_EQ(file.Remove(c.removed), ResultOk) << c.removed;
    // The file still holds the old bytes at this point, as nothing has been saved since the
    // removal, yet the entry counts as missing. The same set without the prefix succeeds at the
    // end of the loop, so the prefix is what causes the refusal.
    EXPECT_EQ(file.Set("@[2:1]," + c.path, c.value), ParseResultNotCreated) << c.path;
    EXPECT_EQ(file.Exists(c.path), "false") << c.path;
    EXPECT_EQ(file.SavedAndReopened().Exists(c.removed), "false") << c.path;
    EXPECT_EQ(file.Set(c.path, c.value), ResultOk) << c.path;
  }
}

TEST_P(EntryTest, ARebuildSortsTheRecordsAndCarriesUnknownTypes) {
  // AsGiven keeps the records in this order, so the file has tag 9 twice and its tags unsorted.
  // The first of the two records counts: Names lists 9 once, and the rebuilt file holds the value
  // 1, not 2.
  const Ifd ifd = Ifd().AsGiven().Shorts(9, {1}).Data(5, "UTF-8 text", kUtf8Field).Shorts(9, {2});
  const Blob original = Tiff(Ifd(ifd).Raw(2, 99, 0, 0x01020304));
  const Document file(original);
  EXPECT_EQ(file.Names("/ifd"), "{uint=2} {uint=5} {uint=9}");
  Grow(file);
  const Blob saved = file.SavedCopy();
  // Only a record of a known type comes first.
  EXPECT_THAT(IfdView(saved).Tags(), ElementsAre(5, 2, 9, 0xC100));
  EXPECT_THAT(IfdView(saved).Numbers(9), ElementsAre(1));
  EXPECT_THAT(saved, HasSubstr("UTF-8 text"));
  // Count and field of the unknown record are looked for as one run of eight bytes, so both must
  // be carried over unchanged.
  EXPECT_THAT(saved, HasSubstr(Number(0, 4, GetParam()) + Number(0x01020304, 4, GetParam())));
}

// The size of a type-99 value is not known, so its field may be either data or an offset. A save
// must keep both the field and whatever it might point at: those bytes may not be moved, swapped,
// filled or zeroed. Changing the byte order is refused for the same reason, while edits that add
// entries still work.
TEST_P(EntryTest, AValueOfAnUnknownTypeIsNeverMoved) {
  // Its field may be the offset of its value, whose size nothing tells: here of the bytes behind
  // the header, which nothing else reaches.
  const Blob value = "a value!";
  const Ifd unknown = Ifd().Raw(kTag, 99, 3, 8).Ascii(1, "in its place");
  for (const Ifd& ifd : {unknown, Ifd().Sub(kExifTag, unknown)}) {
    const Document file(BuildTiff({ifd}, GetParam(), {.lead = value}));
    EXPECT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ParseResultNotImplemented);
    Grow(file);
    ASSERT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Content().substr(8, 8), value);
    EXPECT_THAT(file.Content(), HasSubstr(Number(3, 4, GetParam()) + Number(8, 4, GetParam())));
  }

  // Nor is its value, zeros though it may hold, room for what a save writes anew.
  const auto build = [&](std::uint32_t at) {
    return BuildTiff({Ifd(unknown).Raw(kTag, 99, 3, at)}, GetParam()) + Zeros(64) + Pattern(8, 1);
  };
  // The 64 zeros and 8 pattern bytes at the end make up the 72. The field has a fixed width, so a
  // file built with offset 0 has the same layout as the final one, and its size tells where the
  // zeros begin.
  const std::size_t at = build(0).size() - 72;
  const Document zeros(build(static_cast<std::uint32_t>(at)));
  Grow(zeros);
  ASSERT_EQ(zeros.Save(), ResultOk);
  EXPECT_EQ(zeros.Content().substr(at, 64), Zeros(64));
  EXPECT_THAT(zeros.Content(), HasSubstr(Number(3, 4, GetParam()) + Number(at, 4, GetParam())));

  // Nor are the bytes zeroed that it may point at, where another value releases them.
  const auto sharing = [&](std::uint32_t value_at) {
    return BuildTiff({Ifd().Ascii(0x013B, "shared text").Raw(kTag, 99, 3, value_at)}, GetParam());
  };
  // A first build with offset 0 finds where the text lies, and a second one points the unknown
  // record there. The longer text needs 16 bytes instead of 12 and moves away, but the old 12 must
  // stay, because the unknown value may still use them.
  const std::uint32_t artist_at = IfdView(sharing(0)).ValueOffset(0x013B);
  const Document shares(sharing(artist_at));
  ASSERT_EQ(shares.Set("/ifd/{ushort=0x013B}", Text("a longer artist")), ResultOk);
  ASSERT_EQ(shares.Save(), ResultOk);
  EXPECT_EQ(shares.Content().substr(artist_at, 12), Blob("shared text", 12));

  const Document file(Tiff(unknown));
  ASSERT_EQ(file.Set("/ifd/{ushort=1}", Text("in the place")), ResultOk);
  // Both texts have twelve characters, so this save happens in place, and the result must equal a
  // file built with the new text from the start.
  EXPECT_EQ(file.SavedCopy(), Tiff(Ifd(unknown).Ascii(1, "in the place")));
  ASSERT_EQ(file.Remove(kEntry), ResultOk);
  Grow(file);
  EXPECT_EQ(file.SavedAndReopened().Get("/ifd/{ushort=1}"), "Text in the place");
}

// A count of 0x40000001 longs needs 0x100000004 bytes, which cut to 32 bits would look like a
// harmless 4, so the size must be computed in a wider type. The count 100 does not overflow but
// runs past the end of the file. Editing another entry in place needs no look at the bad value,
// whereas a rebuild would have to copy it and fails, leaving the file as it was.
TEST(Entry, AValueBeyondTheDataIsRefusedAndBlocksOnlyARebuild) {
  for (const std::uint32_t count : {0x40000001U, 100U}) {
    const Ifd ifd = Ifd().Raw(kTag, kLongField, count, 8).Ascii(1, "in its place");
    const Blob original = BuildTiff({ifd});
    const Document file(original);
    EXPECT_EQ(file.Get(kEntry), "ParseResultBadData");
    ASSERT_EQ(file.Set("/ifd/{ushort=1}", Text("in the place")), ResultOk);
    EXPECT_EQ(file.SavedCopy(), BuildTiff({Ifd(ifd).Ascii(1, "in the place")}));
    Grow(file);
    EXPECT_EQ(file.Save(), ParseResultBadData);
    EXPECT_EQ(file.Content(), original);
  }
}

// The stream counts what is read from it. Loading all metadata and asking whether the entry exists
// must stay under 8 KiB although its value is 1 MiB; only GetBytes fetches that.
TEST(Entry, ALargeValueStaysInTheFileUntilItIsRead) {
  FaultyStream stream(BuildTiff({Ifd().Ascii(1, "small").Data(kTag, Pattern(1 << 20))}));
  const Document file{Ref<CuxStream_i>(&stream)};
  EXPECT_EQ(file.Root().LoadAll(), ResultOk);
  EXPECT_EQ(file.Get("/ifd/{ushort=1}"), "Text small");
  EXPECT_EQ(file.Exists(kEntry), "true");
  EXPECT_LT(stream.bytes_read, 8192U);
  EXPECT_EQ(file.GetBytes(kEntry), Pattern(1 << 20));
}

// The block is 20 bytes, or five longs, but its content is a byte stream. The raw bytes are
// compared in both byte orders, so swapping each group of four would show.
TEST_P(EntryTest, IptcStoredAsLongsIsReadAndKeptWhole) {
  const Blob iptc = Hex("1C 02 00 0002 0004  1C 02 05 0008") + "A sample";
  const Document file(Tiff(Ifd().Data(0x83BB, iptc, kLongField)));
  EXPECT_EQ(file.GetBytes("/ifd/iptc"), iptc);
  Grow(file);
  EXPECT_EQ(IfdView(file.SavedCopy()).Value(0x83BB), iptc);
}

// Blocks of up to four bytes have no offset, as their bytes sit in the record's own field. Taking
// that field for an offset, or swapping it with the byte order, would lose them. The change is
// saved both with and without a rebuild, and the IPTC block must still be able to grow out of its
// record afterwards.
TEST_P(EntryTest, ABlockOfAFewBytesLiesInItsRecord) {
  const Ifd exif = Ifd().Data(kMakerNoteTag, "abcd");
  const Ifd ifd = Ifd().Ascii(0x010F, "Zelno").Sub(kExifTag, exif).Data(0x8649, "");
  for (const bool rebuilt : {false, true}) {
    const Document file(Tiff(Ifd(ifd).Data(0x83BB, Zeros(4), kLongField)));
    ASSERT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ResultOk);
    if (rebuilt) Grow(file);
    EXPECT_EQ(file.SavedAndReopened().Root().LoadAll(), ResultOk);
    const IfdView saved(file.Content());
    EXPECT_EQ(saved.Sub(kExifTag).Value(kMakerNoteTag), "abcd");
    EXPECT_EQ(saved.Value(0x83BB), Zeros(4));

    ASSERT_EQ(file.Set("/ifd/iptc/{ushort=0x0205}", Text("grown")), ResultOk);
    EXPECT_EQ(file.SavedAndReopened().Get("/ifd/iptc/{ushort=0x0205}"), "Text grown");
  }
}

// A block with a count of zero has nothing to parse but is still an entry. It must survive a byte
// order change and a rebuild, and then accept a first property.
TEST_P(EntryTest, AnEmptyPacketIsCarriedAlongAndCanBeFilled) {
  const Document file(Tiff(Ifd().Data(700, "", kByteField)));
  EXPECT_EQ(file.Get(kFormat), "ParseResultNotFound");
  ASSERT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  Grow(file);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(IfdView(file.Content()).Value(700), "");
  ASSERT_EQ(file.Set(kFormat, Text("image/tiff")), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(kFormat), "Text image/tiff");
}

// A block that its parser rejects still appears under its usual name, but only as bytes: nothing
// can be read or set below it. Those bytes must pass through a byte order change and a rebuild
// untouched.
TEST_P(EntryTest, ABlockThatDoesNotParseIsKeptAsBytes) {
  const Blob damaged = "<x:xmpmeta> \x01\x02 is no block of any kind";
  const struct {
    std::uint16_t tag;
    const char* name;
    Blob sound;
  } blocks[] = {
      {700, "xmp", IfdView(SampleTiff()).Value(700)},
      {0x83BB, "iptc", IfdView(SampleTiff()).Value(0x83BB)},
      {0x8649, "psir", "8BIM" + Hex("0400 0000 00000004") + "abcd"},
  };
  for (const auto& [tag, name, sound] : blocks) {
    const std::string path = std::string("/ifd/") + name;
    const Blob original = Tiff(Ifd().Data(tag, damaged).Ascii(1, "a"));
    const Document file(original);
    EXPECT_EQ(file.GetBytes(path), damaged) << name;
    EXPECT_EQ(file.Names("/ifd"), std::string("{uint=1} ") + name);
    EXPECT_EQ(file.Exists(path), "true") << name;
    EXPECT_EQ(file.Get(path + "/{ushort=5}"), "ParseResultNotFound") << name;
    EXPECT_EQ(file.Set(path + "/{ushort=5}", Text("1")), ParseResultNotFound) << name;

    ASSERT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ResultOk) << name;
    Grow(file);
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.GetBytes(path), damaged) << name;
    ASSERT_EQ(saved.Set(path, Bytes8(sound)), ResultOk) << name;
    const Document replaced = saved.SavedAndReopened();
    EXPECT_EQ(replaced.GetBytes(path), sound) << name;
    // The replacement must be parsed again, not just stored, so its names are compared with those
    // of a file that held the sound block from the start.
    EXPECT_EQ(replaced.Names(path), Document(Tiff(Ifd().Data(tag, sound))).Names(path)) << name;

    const Document removed(original);
    ASSERT_EQ(removed.Remove(path), ResultOk) << name;
    EXPECT_EQ(removed.SavedAndReopened().Names("/ifd"), "{uint=1}") << name;
  }
}

// The room is that of the stored packet with 100 bytes of padding. A packet with 10 fits in it,
// and one with 200 does not. If the unsaved packet with 300 had become the measure, the one with
// 200 would wrongly seem to fit.
TEST_P(EntryTest, AReplacedBlockStaysInPlaceUnlessItOutgrowsIt) {
  const auto packet = [](std::size_t padding) {
    return XmpPacketOf("<dc:format>image/tiff</dc:format>", {}, padding);
  };
  const Blob original = Tiff(Ifd().Data(700, packet(100), kByteField).Ascii(kTag, "neighbour"));
  for (const std::size_t padding : {10, 200}) {
    const Document file(original);
    // The first replacement must not become the measure of the second.
    ASSERT_EQ(file.Set("/ifd/xmp", Bytes8(packet(300))), ResultOk);
    ASSERT_EQ(file.Set("/ifd/xmp", Bytes8(packet(padding))), ResultOk);
    EXPECT_EQ(file.Flags(), padding < 100 ? "modified" : "modified resized");
    EXPECT_EQ(file.SavedAndReopened().Get(kEntry), "Text neighbour");
    EXPECT_EQ(IfdView(file.Content()).Value(700).size(), packet(padding).size());
    EXPECT_THAT(IfdView(file.Content()).Value(700), EndsWith("?>"));
  }
}

TEST_P(EntryTest, AnEditedPacketUsesItsPaddingBeforeItMoves) {
  const Blob original = SampleTiff(GetParam());
  const Document file(original);
  // Both lengths are set on the same document, one after the other. Twenty characters are taken
  // out of the padding, so the file keeps its size; 5000 are not, and the size changes.
  for (const std::size_t length : {20, 5000}) {
    const std::string text(length, 'x');
    ASSERT_EQ(file.Set(kFormat, Text(text)), ResultOk);
    EXPECT_EQ(file.SavedAndReopened().Get(kFormat), "Text " + text);
    EXPECT_EQ(file.Content().size() == original.size(), length == 20);
  }
}

// Types of one byte per unit are kept as stored, whichever way the block is written. IPTC stored
// as longs is written as undefined bytes instead.
TEST_P(EntryTest, ABlockKeepsTheTypeOfSingleBytesThatItWasStoredWith) {
  const Blob packet = XmpPacketOf("<dc:format>image/tiff</dc:format>", {}, 100);
  const Blob iptc = IfdView(SampleTiff()).Value(0x83BB);
  const struct {
    std::uint16_t tag;
    std::uint16_t stored;
    std::uint16_t written;
  } blocks[] = {
      {700, kByteField, kByteField},
      {700, kUndefinedField, kUndefinedField},
      {700, kAsciiField, kAsciiField},
      // Readers would swap the units of a wider type.
      {0x83BB, kLongField, kUndefinedField},
  };
  for (const auto& block : blocks) {
    SCOPED_TRACE(testing::Message() << block.tag << " " << block.stored);
    const Blob tiff = Tiff(Ifd().Data(block.tag, block.tag == 700 ? packet : iptc, block.stored));
    const std::string path = block.tag == 700 ? kFormat : "/ifd/iptc/{ushort=0x0205}";
    // Rewritten where it lay, moved behind the data, and laid out anew inside a JPEG.
    for (const std::size_t length : {8, 5000}) {
      for (const bool in_jpeg : {false, true}) {
        const Document file(in_jpeg ? SmallJpeg(ExifSegment(tiff)) : tiff);
        ASSERT_EQ(file.Set((in_jpeg ? "/app1" : "") + path, Text(std::string(length, 'x'))),
                  ResultOk);
        const Blob saved = file.SavedCopy();
        // The payload of an Exif segment starts with "Exif" and two NULs, six bytes that must be
        // skipped to reach the TIFF header.
        const IfdView ifd(in_jpeg ? HeaderSegments(saved).at(0).payload.substr(6) : saved);
        EXPECT_EQ(ifd.Type(block.tag), block.written);
      }
    }
  }
}

TEST(Entry, ANewPacketOfARawFileIsRoomyAndGoesBehindTheData) {
  for (const bool images_last : {false, true}) {
    const Blob original = SampleZr2(images_last);
    const Document file(original);
    ASSERT_EQ(file.Set(kFormat, Text("raw")), ResultOk);
    std::uint64_t size = 0;
    // The size is asked for before the save and compared with the file after it, so the prediction
    // must be exact, including the padding of the new packet.
    ASSERT_EQ(file.Root().GetSize(&size), ResultOk);
    EXPECT_EQ(file.SavedAndReopened().Get(kFormat), "Text raw");
    EXPECT_EQ(file.Content().size(), size);

    const IfdView saved(file.Content());
    EXPECT_EQ(saved.Type(700), kByteField);
    EXPECT_GE(saved.Value(700).size(), 8192U);
    // The new packet must start at or after the old end of the file, even in the layout where the
    // images come last, so that it takes none of the original bytes.
    EXPECT_GE(saved.ValueOffset(700), original.size());
  }
}

// The heap sits behind a container header inside the entry. A rebuild without an edit must give
// back both byte for byte, and an edited record must still be found after a save. The byte order
// cannot be changed while a heap is present.
TEST_P(EntryTest, AHeapKeepsItsContainerHeader) {
  const std::string record = "/ifd/heap/{ushort=0x0810}";
  const Blob heap = HeapContainerHeader(GetParam()) + SamplePropertyHeap(GetParam());
  const Document file(Tiff(Ifd().Data(0x9219, heap)));
  Grow(file);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(IfdView(file.Content()).Value(0x9219), heap);

  ASSERT_EQ(file.Set(record, Text("edited")), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(record), "Text edited");
  EXPECT_EQ(file.Root().SetByteOrder(1 - file.Root().GetByteOrder()), ParseResultNotImplemented);
}

// The same tag below Exif is an ordinary value. It reads as bytes whether or not it looks like a
// heap, and no heap can be reached through the path.
TEST_P(EntryTest, OnlyAnImageDirectoryHoldsAHeap) {
  const Blob heap = HeapContainerHeader(GetParam()) + SamplePropertyHeap(GetParam());
  for (const Blob& value : {heap, Blob("no heap at all")}) {
    const Document file(Tiff(Ifd().Sub(kExifTag, Ifd().Data(0x9219, value))));
    EXPECT_EQ(file.GetBytes("/ifd/exif/{ushort=0x9219}"), value);
    EXPECT_EQ(file.Get("/ifd/exif/heap/{ushort=0x0810}"), "ParseResultNotFound");
    Grow(file);
    EXPECT_EQ(IfdView(file.SavedCopy()).Sub(kExifTag).Value(0x9219), value);
  }
}

// A number is refused for a directory, although the record itself stores one as its offset. A
// parser of another kind and heap bytes too short for their header are refused as well. The empty
// flags at the end show that none of these attempts left a change to save.
TEST(Entry, ABlockTakesOnlyBytesOrAParserOfItsKind) {
  const Document file(SampleTiff());
  EXPECT_EQ(file.Set("/ifd/exif", Long(8)), ParseResultBadValueType);
  EXPECT_EQ(file.Set("/ifd/exif", file.GetValue("/ifd/gps")), ParseResultUnexpectedClass);
  EXPECT_EQ(file.Set("/ifd/{ushort=0x0404}", file.GetValue("/ifd/iptc")),
            ParseResultUnexpectedClass);
  EXPECT_EQ(file.Set("/ifd/heap", Bytes8("short of a header")), ParseResultBadData);
  EXPECT_EQ(file.Get("/ifd/exif[1]/{ushort=0x8827}"), "ParseResultOutOfRange");
  EXPECT_EQ(file.Flags(), "");
}

}  // namespace
}  // namespace cux::test
