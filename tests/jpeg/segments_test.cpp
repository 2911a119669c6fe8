// The parsers of single segments, as a client meets them below a JPEG root.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The terminating zero is appended here because a string_view made from a literal stops before it.
// "JFIF" comes out as five bytes, which is the form the segment identifiers below need.
Blob Terminated(std::string_view text) { return Blob(text) + '\0'; }

/// The file after a save that had to move every segment.
Blob Rebuilt(const Document& file) {
  // The added text makes the Exif data longer, so what follows it shifts. The edit and the save
  // act on the caller's own document, which stays open and can be used further at the new
  // positions.
  Must(file.Set("/app1/ifd/{ushort=0x013B}", Text("Someone")));
  Must(file.Save());
  return file.Content();
}

// The expected text is either type and value, such as "Short 258", or the name of the result when
// the read fails, such as "ParseResultOutOfRange". One table can thus mix values and errors.
struct Answer {
  const char* path;
  const char* expected;
};

void ExpectValues(const Tree& tree, std::initializer_list<Answer> answers) {
  for (const Answer& answer : answers) {
    EXPECT_EQ(tree.Get(answer.path), answer.expected) << answer.path;
  }
}

// A value that Set must turn down, with the result it must give. The type of the value matters as
// much as its content, since many refusals are about the type alone.
struct Refusal {
  const char* path;
  Value value;
  Result expected;
};

void ExpectRefusals(const Tree& tree, std::initializer_list<Refusal> refusals) {
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(tree.Set(refusal.path, refusal.value), refusal.expected) << refusal.path;
  }
  // A refused Set must leave no trace, so the flags are still empty after the whole list. Call
  // this only on a tree without pending edits, or the check fails for the wrong reason.
  EXPECT_EQ(tree.Flags(), "");
}

// JFIF and frame headers.

Blob Jfif(std::string_view thumbnail_size, std::string_view rest) {
  // Fourteen bytes before `rest`: identifier 5, version 2, unit 1, two densities of 2 (0x0048 is
  // 72, 0x0060 is 96) and the thumbnail size 2. `thumbnail_size` is hex text, while `rest` is
  // taken as raw bytes.
  return Terminated("JFIF") + Hex("0102 01 0048 0060") + Hex(thumbnail_size) + Blob(rest);
}

TEST(Jfif, ReadsItsFields) {
  // A thumbnail of 2 by 2 pixels would take 12 bytes of RGB, but five follow. The image is then
  // the five bytes that are there, not an error.
  const Document file(SmallJpeg(Segment(kApp0, Jfif("02 02", Hex("0102030405")))));
  EXPECT_EQ(file.Names("/app0"),
            "version resolutionunit x-resolution y-resolution thumbwidth thumbheight image");
  // The version is one big-endian number: 0x0102 reads as 258.
  ExpectValues(file, {{"/app0/version", "Short 258"},
                      {"/app0/resolutionunit", "Byte 1"},
                      {"/app0/y-resolution[0]", "Short 96"},
                      {"/app0/image", "Undefined[1,2,3,4,5]"},
                      {"/app0/[1]version", "ParseResultOutOfRange"},
                      {"/app0/version/image", "ParseResultNotFound"}});
  ExpectRefusals(file, {{"/app0/version", Long(1), ParseResultBadValueType},
                        {"/app0/image", Byte(1), ParseResultBadValueType},
                        {"/app0/{uint=7}", Short(1), ParseResultNotFound}});
  // Single fields have a fixed place in the segment and can't be taken out; the segment can go
  // only as a whole.
  EXPECT_EQ(file.Remove("/app0/version"), ParseResultNotImplemented);
  EXPECT_EQ(file.Remove("/app0"), ResultOk);
  EXPECT_EQ(file.Exists("/app0/version"), "false");
}

TEST(Jfif, EditsKeepTheBytesBehindTheThumbnail) {
  // With a thumbnail size of 0 by 0 there is no image, so the four bytes "AMPF" belong to nothing
  // the parser knows. They must still survive each edit.
  const Blob original = SmallJpeg(Segment(kApp0, Jfif("00 00", "AMPF")));
  const Document file(original);
  EXPECT_EQ(file.Exists("/app0/image"), "false");
  Must(file.Set("/app0/x-resolution", Short(73)));
  EXPECT_EQ(file.GetTree("/app0").Flags(), "modified");
  Must(file.Save());
  // 72 to 73 is 0x48 to 0x49. One differing byte shows that the value was patched where it stands
  // and nothing else was rewritten.
  EXPECT_EQ(CountDifferences(file.Content(), original), 1U);

  // The density goes back to 72 so that the expected payload can again be built by Jfif(). The
  // image is put before "AMPF", and the stored thumbnail size stays 0 by 0.
  Must(file.Set("/app0/x-resolution", Short(72)));
  Must(file.Set("/app0/image", Bytes8("rgb")));
  Must(file.Save());
  EXPECT_THAT(PayloadsOf(file.Content(), kApp0), ElementsAre(Jfif("00 00", "rgbAMPF")));

  // 14 + 65520 + 4 is 65538 bytes, but a segment holds at most 65533, as its 16-bit length counts
  // its own two bytes. Here Set accepts the value and Save refuses it, without having touched the
  // file.
  Must(file.Set("/app0/image", Bytes8(Pattern(65520))));
  const Blob before = file.Content();
  EXPECT_EQ(file.Save(), ParseResultTooLarge);
  EXPECT_EQ(file.Content(), before);
}

TEST(Jfif, NewSegmentIsZerosButForWhatWasSet) {
  const Document file(SmallJpeg());
  // Setting one field is enough to create the segment. All other fields, the version included, are
  // written as zeros and no defaults are filled in.
  Must(file.Set("/app0/resolutionunit", Byte(2)));
  EXPECT_THAT(PayloadsOf(file.SavedCopy(), kApp0),
              ElementsAre(Terminated("JFIF") + Hex("0000 02 0000 0000 00 00")));
}

Blob WithFrame(std::string_view payload) {
  // The frame uses marker 0xFFC2, progressive coding, and takes the place of everything that
  // SmallJpeg has before its scan. The payload is given as hex text.
  return Hex("FFD8") + Segment(0xFFC2, Hex(payload)) + FromScanOn(SmallJpeg());
}

TEST(FrameHeader, ReadsAndGrowsItsComponents) {
  // Six bytes of fixed fields (8 bits, height 0x01E0 = 480, width 0x0280 = 640, 3 components),
  // then three bytes for each component. Component 0 is 01 22 00, which reads as 1, 34, 0.
  const Document file(WithFrame("08 01E0 0280 03 012200 021101 031101"));
  EXPECT_EQ(file.Names("/sof"),
            "bitpersample height width sampleperpixel [0]subsampling [1]subsampling "
            "[2]subsampling");
  ExpectValues(file, {{"/sof/height", "Short 480"},
                      {"/sof/width", "Short 640"},
                      {"/sof/subsampling", "Undefined[1,34,0]"},
                      {"/sof/[1]subsampling", "Undefined[2,17,1]"},
                      {"/sof/[3]subsampling", "ParseResultOutOfRange"}});
  // With three components the indexes are 0 to 2, so index 3 is out of range for writing as well.
  // A component is exactly one three-byte record, and four bytes do not fit it.
  ExpectRefusals(file, {{"/sof/[3]subsampling", Bytes8("abc"), ParseResultOutOfRange},
                        {"/sof/subsampling", Bytes8("abcd"), ParseResultTooLarge},
                        {"/sof/width", Byte(1), ParseResultBadValueType},
                        {"/sof/{uint=7}", Short(1), ParseResultNotImplemented}});

  // The count has to be raised first. That opens index 3, which then reads as not found instead of
  // out of range until its three bytes are set; the payload grows from 15 to 18 bytes.
  Must(file.Set("/sof/sampleperpixel", Byte(4)));
  EXPECT_EQ(file.Get("/sof/[3]subsampling"), "ParseResultNotFound");
  Must(file.Set("/sof/[3]subsampling", Bytes8(Hex("041101"))));
  EXPECT_EQ(file.SavedCopy(), WithFrame("08 01E0 0280 04 012200 021101 031101 041101"));
}

TEST(FrameHeader, OneThatIsTooShortFailsTheOpen) {
  // The first payload ends before the component count. The second promises three components, 9
  // bytes, and carries 8. A bad frame header fails the whole open, unlike the segments in the test
  // ThatTheirParserRefusesStayAsTheyAre, which are merely kept.
  EXPECT_EQ(Document::TryOpen(WithFrame("08 01E0 0280")), ParseResultBadData);
  EXPECT_EQ(Document::TryOpen(WithFrame("08 01E0 0280 03 012200 021101 0311")), ParseResultBadData);
}

// Image resources.

Blob Resource(std::uint16_t id, std::string_view data, std::string_view name = {},
              std::string_view signature = "8BIM") {
  // Name and data are each padded to an even length. The name's length byte counts in, so "ab"
  // gets a zero (1 + 2 + 1) and "abc" none (1 + 3). The size field gives the data length without
  // its pad byte.
  return Blob(signature) + Be16(id) + U8(name.size()) + Blob(name) + Zeros(1 - name.size() % 2) +
         Be32(data.size()) + Blob(data) + Zeros(data.size() % 2);
}

Blob Resources(std::string_view records) { return Terminated("Photoshop 3.0") + Blob(records); }

Blob Caption(std::string_view text) {
  // Three datasets, each with the tag 0x1C, record, number and a 16-bit length. The last one
  // carries the text; its number 0x78 is the 120 that the paths ask for.
  return Hex("1C015A 0003 1B2547 1C0200 0002 0004 1C0278") + Be16(text.size()) + Blob(text);
}

TEST(ImageResources, AreReadEditedAndRemovedById) {
  // This record has a name and another signature than "8BIM". It is never edited, so the
  // comparisons below show that both are carried through byte for byte.
  const Blob named = Resource(1000, "x", "ab", "MeSa");
  const Document file(SmallJpeg(Segment(
      kApp13, Resources(named + Resource(0x404, Caption("Old")) + Resource(1061, "1234", "abc")))));
  // Id 0x404, which is 1028, goes by the name iim; the other resources are listed by number. Paths
  // may leave out the irb level, as the next lines do.
  EXPECT_EQ(file.Names("/app13/irb"), "{uint=1000} iim {uint=1061}");
  ExpectValues(file, {{"/app13/{uint=1000}", "Undefined 120"},
                      {"/app13/irb/iim/{ushort=120}", "Text Old"},
                      {"/app13/{uint=1061}/{uint=1}", "ParseResultNotFound"},
                      {"/app13/[1]iim", "ParseResultOutOfRange"}});
  // 66536 is 65536 + 1000, so cut to 16 bits it would hit the existing resource 1000. It has to be
  // refused, not truncated.
  ExpectRefusals(file, {{"@[2:1],/app13/{uint=1036}", Bytes8("a"), ParseResultNotCreated},
                        {"/app13/{uint=1036}/{uint=1}", Bytes8("a"), ParseResultNotImplemented},
                        {"/app13/{uint=66536}", Bytes8("a"), ParseResultOutOfRange},
                        {"/app13/{uint=1061}", Short(1), ParseResultBadValueType},
                        {"/app13/iim[0]", Bytes8(Caption("a")), ParseResultOutOfRange}});

  Must(file.Remove("/app13/{uint=1061}"));
  Must(file.Set("/app13/{uint=1036}", Bytes8("new")));
  Must(file.Set("/app13/iim/{ushort=120}", Text("Longer")));
  // A changed resource keeps its place among the others even when its length changes, and a new
  // one goes to the end. GetBytes shows this state before the save, and the save writes the same
  // bytes.
  const Blob edited = Resources(named + Resource(0x404, Caption("Longer")) + Resource(1036, "new"));
  EXPECT_EQ(file.GetBytes("/app13"), edited);
  Must(file.Save());
  EXPECT_THAT(PayloadsOf(file.Content(), kApp13), ElementsAre(edited));

  // The same root goes on, at the new positions.
  const Blob before = Rebuilt(file);
  // "new" to "now" and "Longer" to "Linger" change one byte each, hence two differences. Had the
  // document kept the positions from before the rebuild, the patches would land elsewhere.
  Must(file.Set("/app13/{uint=1036}", Bytes8("now")));
  Must(file.Set("/app13/iim/{ushort=120}", Text("Linger")));
  Must(file.Save());
  EXPECT_EQ(CountDifferences(file.Content(), before), 2U);
  EXPECT_EQ(Document(file.Content()).Get("/app13/iim/{ushort=120}"), "Text Linger");
}

TEST(ImageResources, IptcIsCreatedReplacedOrKeptAsBytes) {
  const Document file(SmallJpeg());
  Must(file.Set("/app13/iim/{ushort=120}", Text("First")));
  EXPECT_EQ(file.SavedAndReopened().Get("/app13/iim/{ushort=120}"), "Text First");
  Must(file.Set("/app13/iim", Bytes8(Caption("Other"))));
  EXPECT_EQ(file.SavedAndReopened().Get("/app13/iim/{ushort=120}"), "Text Other");
  Must(file.Remove("/app13/iim"));
  // Removing iim removes the resource with id 1028 itself. The segment outlives its last resource
  // and is written with nothing but the 14-byte identifier.
  EXPECT_EQ(file.GetTree("/app13").Exists("/{uint=1028}"), "false");
  EXPECT_THAT(PayloadsOf(file.SavedCopy(), kApp13), ElementsAre(Resources("")));

  // The dataset announces 9 bytes and has one. The bytes of the resource can still be read as a
  // value, but there is no tree below it to list.
  const Blob cut_dataset = Hex("1C0278 0009 41");
  const Document malformed(SmallJpeg(Segment(kApp13, Resources(Resource(0x404, cut_dataset)))));
  EXPECT_EQ(malformed.GetBytes("/app13/iim"), cut_dataset);
  EXPECT_EQ(malformed.Names("/app13/iim"), "ParseResultNotImplemented");
}

TEST(ImageResources, ResourceThatIsCutOverSegmentsSurvivesAnEdit) {
  // The first record takes 12 + 301 + 1 = 314 bytes and the second 18, so `big` has 332. Each cut
  // below spreads the first record over three segments, and the second one follows it in the
  // third.
  const Blob big = Resource(1036, Pattern(301)) + Resource(1061, "digest");
  // In the header, and twice in the data.
  for (const std::size_t cut : {5U, 12U, 100U}) {
    const Document file(
        SmallJpeg(Segment(kApp13, Resources(Resource(0x404, Caption("Old")) + big.substr(0, cut))) +
                  Segment(kApp13, Resources(big.substr(cut, 100))) +
                  Segment(kApp13, Resources(big.substr(cut + 100))) +
                  Segment(kApp13, Resources(Resource(7, "own")))));
    // A resource that does not end in its segment is not listed. The third segment starts with the
    // tail of one, so 1061 behind that tail is not found either, while the fourth segment starts
    // afresh and is read normally.
    EXPECT_EQ(file.Names("/app13"), "iim");
    EXPECT_EQ(file.Exists("/[2]app13/{uint=1061}"), "false");
    EXPECT_EQ(file.GetBytes("/[3]app13/{uint=7}"), "own");
    Must(file.Set("/app13/iim/{ushort=120}", Text("Longer")));
    Must(file.Set("/app13/{uint=8}", Bytes8("added")));

    Blob joined;
    // Without its 14-byte identifier each payload is just a run of the record stream, so the
    // joined text can be compared no matter where the segments were cut.
    for (const Blob& payload : PayloadsOf(file.SavedCopy(), kApp13)) joined += payload.substr(14);
    // The added resource goes before the cut one, not to the end. Behind it, it would stand
    // between the first part and its continuation in the next segment and become part of the data.
    EXPECT_EQ(joined,
              Resource(0x404, Caption("Longer")) + Resource(8, "added") + big + Resource(7, "own"));
  }
}

TEST(ImageResources, NoNewSegmentIsTakenForTheRestOfACutResource) {
  const Blob whole = Resources(Resource(1036, Pattern(30)));
  const char* const path = "/[1]app13/{uint=8}";
  // Ten bytes less leave 20 of the 30 that the record announces. A segment put after this one
  // would be read as the remaining ten, so creating it is refused; with the whole record below,
  // the same path works.
  const Document cut(SmallJpeg(Segment(kApp13, whole.substr(0, whole.size() - 10))));
  ExpectRefusals(cut, {{path, Bytes8("added"), ParseResultUnsupportedContent}});

  const Document sound(SmallJpeg(Segment(kApp13, whole)));
  Must(sound.Set(path, Bytes8("added")));
  EXPECT_EQ(sound.SavedAndReopened().GetBytes(path), "added");
}

TEST(ImageResources, LastRecordMayLackItsPadByte) {
  // "odd" has three bytes, so Resource() added one zero, which is dropped here. The rebuild must
  // not put it back, as the payload is expected unchanged.
  Blob payload = Resources(Resource(1000, "odd"));
  payload.pop_back();
  const Document file(SmallJpeg(Segment(kApp13, payload)));
  EXPECT_EQ(file.GetBytes("/app13/{uint=1000}"), "odd");
  EXPECT_THAT(PayloadsOf(Rebuilt(file), kApp13), ElementsAre(payload));
}

// ICC profiles and FlashPix.

Blob Icc(std::size_t number, std::size_t count, std::string_view data) {
  // Identifier 12, number 1 and count 1 make a header of 14 bytes. Chunk numbers start at 1, while
  // the indexes in the paths start at 0.
  return Terminated("ICC_PROFILE") + U8(number) + U8(count) + Blob(data);
}

TEST(IccProfile, IsJoinedByNumberAndLeavesStrangersOpaque) {
  // None of these can belong to a profile of two chunks: number 0, a second number 1, a count of
  // 3, number 3 of 2, and a header that ends before its count.
  const std::vector<Blob> strangers = {Icc(0, 2, "a"), Icc(1, 2, "b"), Icc(3, 3, "c"),
                                       Icc(3, 2, "d"), Terminated("ICC_PROFILE") + U8(1)};
  // The chunks stand in the file in reverse. Joining goes by their numbers, and so does the index:
  // chunk 2 is icc[1] and its segment /[1]app2, although it comes first in the file.
  Blob segments = Segment(kApp2, Icc(2, 2, "two")) + Segment(kApp2, Icc(1, 2, "one"));
  for (const Blob& payload : strangers) segments += Segment(kApp2, payload);
  const Document file(SmallJpeg(segments));
  EXPECT_EQ(file.GetBytes("/app2/icc"), "onetwo");
  EXPECT_EQ(file.GetBytes("/app2/icc[1]"), "two");
  EXPECT_EQ(file.GetBytes("/[1]app2"), Icc(2, 2, "two"));
  // The number of chunks is a single byte and a chunk is written with at most 65492 bytes, so 255
  // * 65492 = 16700460 is the limit and one byte more is too large. Chunks can be read singly but
  // not set.
  ExpectRefusals(file, {{"/app2/icc[0]", Bytes8("a"), ParseResultOutOfRange},
                        {"/app2/icc", Text("a"), ParseResultBadValueType},
                        {"/app2/icc", Bytes8(Zeros(255 * 65492 + 1)), ParseResultTooLarge}});
  Must(file.Remove("/app2/icc"));
  EXPECT_EQ(PayloadsOf(file.SavedCopy(), kApp2), strangers);
}

TEST(IccProfile, IncompleteOneIsReadInChunksAndCarriedThroughARebuild) {
  // Chunk 2 of 3 is absent, so the profile as a whole is a bad format. The index counts the chunks
  // that exist: icc[1] is number 3, and icc[2] is out of range.
  const Blob chunks = Segment(kApp2, Icc(3, 3, "three")) + Segment(kApp2, Icc(1, 3, "one"));
  const Document file(SmallJpeg(JfifSegment() + chunks));
  EXPECT_EQ(file.GetBytes("/app2/icc[1]"), "three");
  ExpectValues(file,
               {{"/app2/icc", "ParseResultBadFormat"}, {"/app2/icc[2]", "ParseResultOutOfRange"}});
  Must(file.Set("/app0", Bytes8("grows")));
  const Document saved = file.SavedAndReopened();
  // The rebuild puts the chunks in the order of their numbers but keeps number and count as they
  // were. Renumbering them 1 and 2 of 2 would pass a broken profile off as a complete one.
  EXPECT_EQ(PayloadsOf(file.Content(), kApp2),
            (std::vector<Blob>{Icc(1, 3, "one"), Icc(3, 3, "three")}));
  EXPECT_EQ(saved.GetBytes("/app2/icc[0]"), "one");
  EXPECT_EQ(file.GetBytes("/app2/icc[1]"), "three");

  // Setting the profile as a whole needs no complete one before it; the leftover chunks are
  // replaced.
  Must(file.Set("/app2/icc", Bytes8("whole")));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/app2/icc"), "whole");
}

TEST(IccProfile, IsCutIntoSegmentsThatOthersRead) {
  const Document file(SmallJpeg(JfifSegment()));
  // 65492 bytes fill one chunk and a single byte more starts a second. 150000 is more than two
  // chunks hold (130984) and so takes three.
  for (const auto& [size, count] : {std::pair{65492U, 1U}, {65493U, 2U}, {150000U, 3U}}) {
    Must(file.Set("/app2/icc", Bytes8(Pattern(size))));
    Must(file.Save());
    EXPECT_EQ(PayloadsOf(file.Content(), kApp2).size(), count);
  }
  // djpeg joins the chunks by its own reading of the format, so a mistake shared by this library's
  // reader and writer would show here. The tool has to be installed where the tests run.
  EXPECT_EQ(RunTool("djpeg -icc profile in >/dev/null && cat profile", file.Content()),
            Pattern(150000));

  const Blob before = file.Content();
  // Offset 140000 lies in the third chunk, which starts at 130984. With the size unchanged, the
  // save only patches: one byte differs and the flags do not say resized.
  const Blob changed = Patched(Pattern(150000), 140000, Zeros(1));
  Must(file.Set("/app2/icc", Bytes8(changed)));
  EXPECT_EQ(file.Flags(), "modified");
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/app2/icc"), changed);
  EXPECT_EQ(CountDifferences(file.Content(), before), 1U);
}

Blob Flashpix(std::size_t version, std::string_view chunk) {
  // Six bytes come before the chunk: the identifier with its zero, and the version.
  return Terminated("FPXR") + U8(version) + Blob(chunk);
}

/// A storage, and a stream of `size` bytes.
Blob ContentsList(std::size_t size) {
  // Entry 0 has the size FFFFFFFF, which marks a storage, and so carries 16 more bytes for its
  // class. Entry 1 is the stream, which is why StreamChunk names entry 1. The names are UTF-16,
  // little-endian, with a terminator.
  return Hex("01 0002 FFFFFFFF 00 4100 0000") + Pattern(16) + Be32(size) + Hex("00 4200 0000");
}

Blob StreamChunk(std::string_view data) { return Hex("02 0001 00000000") + Blob(data); }

TEST(Flashpix, ChunksAreKeptAndCutByTheContentsList) {
  // Only one contents list governs the value. The second one is shown as unknown and has to come
  // through both saves as it is, version byte included.
  const Blob second_list = Flashpix(1, ContentsList(9));
  const Blob original =
      SmallJpeg(Segment(kApp2, Flashpix(1, ContentsList(4))) +
                Segment(kApp2, Flashpix(1, StreamChunk("data"))) + Segment(kApp2, second_list));
  const Document file(original);
  EXPECT_EQ(file.Names("/app2"), "flashpix [0]unknown");
  // The value is the chunks one after the other without the six-byte segment headers; an index
  // picks a single chunk.
  EXPECT_EQ(file.GetBytes("/app2/flashpix"), ContentsList(4) + StreamChunk("data"));
  EXPECT_EQ(file.GetBytes("/app2/flashpix[1]"), StreamChunk("data"));
  const char* const path = "/app2/flashpix";
  // 3 + 7300 * 9 = 65703 bytes, more than the 65527 that a segment has left behind its header. A
  // list is not split over segments.
  Blob long_list = Hex("01") + Be16(7300);
  for (int i = 0; i < 7300; ++i) long_list += Hex("00000000 00 4100 0000");
  // In turn: no contents list in front, one byte where the list announces four, a chunk for entry
  // 2 where the entries are 0 and 1, and a list that fits no segment.
  ExpectRefusals(
      file, {{path, Bytes8(StreamChunk("data")), ParseResultBadFormat},
             {path, Bytes8(ContentsList(4) + StreamChunk("d")), ParseResultBadData},
             {path, Bytes8(ContentsList(4) + Hex("02 0002 00000000 abcd")), ParseResultBadFormat},
             {path, Bytes8(long_list), ParseResultTooLarge}});

  // "data" to "date" is one byte. The stream's length comes from the list, so "ignored" behind its
  // four bytes is dropped. The patch in place leaves version 1, whereas the rebuild writes these
  // segments anew with version 0.
  Must(file.Set(path, Bytes8(ContentsList(4) + StreamChunk("date") + "ignored")));
  Must(file.Save());
  EXPECT_EQ(CountDifferences(file.Content(), original), 1U);
  EXPECT_THAT(
      PayloadsOf(Rebuilt(file), kApp2),
      ElementsAre(Flashpix(0, ContentsList(4)), Flashpix(0, StreamChunk("date")), second_list));
}

/// Streams B of 4 and C of 3 bytes.
Blob TwoStreamList() { return Hex("01 0002 00000004 00 4200 0000 00000003 00 4300 0000"); }

Blob StreamChunkOf(int entry, std::uint32_t offset, std::string_view data) {
  // The general form of StreamChunk: entry number and offset into the stream are free.
  // StreamChunk(x) equals StreamChunkOf(1, 0, x).
  return Hex("02") + Be16(entry) + Be32(offset) + Blob(data);
}

TEST(Flashpix, EachChunkIsCutByTheEntryThatItNames) {
  // The chunks stand in the opposite order to the list. Cut by list order, the first would take 4
  // bytes instead of 3 and swallow the first byte of the next header, so its length has to come
  // from the entry it names.
  const Blob original = SmallJpeg(Segment(kApp2, Flashpix(1, TwoStreamList())) +
                                  Segment(kApp2, Flashpix(1, StreamChunkOf(1, 0, "ccc"))) +
                                  Segment(kApp2, Flashpix(1, StreamChunkOf(0, 0, "bbbb"))));
  const Document file(original);
  // What it holds is no change, and the version stays.
  Must(file.Set("/app2/flashpix", file.GetValue("/app2/flashpix")));
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.SavedCopy(), original);

  Must(file.Set("/app2/flashpix", Bytes8(TwoStreamList() + StreamChunkOf(1, 0, "CCC") +
                                         StreamChunkOf(0, 0, "BBBB"))));
  EXPECT_EQ(file.Flags(), "modified");
  EXPECT_THAT(PayloadsOf(Rebuilt(file), kApp2),
              ElementsAre(Flashpix(0, TwoStreamList()), Flashpix(0, StreamChunkOf(1, 0, "CCC")),
                          Flashpix(0, StreamChunkOf(0, 0, "BBBB"))));
}

TEST(Flashpix, AStreamMaySpanSegments) {
  const Blob stream = Pattern(70000);
  const Blob list = Hex("01 0001") + Be32(stream.size()) + Hex("00 4100 0000");
  const Blob first = StreamChunkOf(0, 0, stream.substr(0, 40000));
  const Blob second = StreamChunkOf(0, 40000, stream.substr(40000));
  const Document file(SmallJpeg(Segment(kApp2, Flashpix(0, list)) +
                                Segment(kApp2, Flashpix(0, first)) +
                                Segment(kApp2, Flashpix(0, second))));
  // Offset 50000 of the value is in the second chunk: the list takes 12 bytes and the first chunk
  // 7 + 40000, so the second starts at 40019. The two pieces must be told apart again for the
  // change to land in the right segment.
  const Blob changed = Patched(list + first + second, 50000, "x");
  Must(file.Set("/app2/flashpix", Bytes8(changed)));
  EXPECT_EQ(file.Flags(), "modified");
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/app2/flashpix"), changed);

  // Where the file has no pieces to go by, each fills a segment.
  const Document fresh(SmallJpeg());
  // 65507 bytes of stream with 7 of chunk header and 6 of segment header give a payload of 65520.
  // The remaining 4493 bytes go into another segment, so with the list there are three.
  Must(fresh.Set("/app2/flashpix", Bytes8(list + StreamChunkOf(0, 0, stream.substr(0, 65507)) +
                                          StreamChunkOf(0, 65507, stream.substr(65507)))));
  EXPECT_EQ(PayloadsOf(fresh.SavedCopy(), kApp2).size(), 3U);
}

/// The chunks of stream 0 that carry `stream` in pieces of these lengths, one after the other.
std::vector<Blob> PiecesOf(std::string_view stream, const std::vector<std::size_t>& lengths) {
  std::vector<Blob> chunks;
  // The offset in each chunk is the sum of the lengths before it. The lengths should add up to the
  // size of the stream, as all the lists used below do.
  std::size_t offset = 0;
  for (const std::size_t length : lengths) {
    chunks.push_back(
        StreamChunkOf(0, static_cast<std::uint32_t>(offset), stream.substr(offset, length)));
    offset += length;
  }
  return chunks;
}

TEST(Flashpix, APieceEndsWhereTheNextChunkOfItsStreamBegins) {
  const Blob stream = Pattern(140000);
  const Blob list = Hex("01 0001") + Be32(stream.size()) + Hex("00 4100 0000");
  const Blob changed = Patched(stream, 130000, "x");
  // As the file has the stream, and as the value that is set has it.
  const std::pair<std::vector<std::size_t>, std::vector<std::size_t>> cases[] = {
      {{65520, 65520, 8960}, {65520, 65520, 8960}},
      {{40000, 40000, 60000}, {65507, 65507, 8986}},
      {{}, {30000, 30000, 30000, 30000, 20000}},
      {{65520, 65520, 8960}, {30000, 30000, 30000, 30000, 20000}},
  };
  for (const auto& [stored, set] : cases) {
    SCOPED_TRACE(set.front());
    Blob segments;
    if (!stored.empty()) segments = Segment(kApp2, Flashpix(0, list));
    for (const Blob& chunk : PiecesOf(stream, stored))
      segments += Segment(kApp2, Flashpix(0, chunk));
    const Document file(SmallJpeg(segments));
    Blob value = list;
    // The expected segments follow the pieces of the value that is set, never those stored in the
    // file, and carry version 0.
    std::vector<Blob> expected = {Flashpix(0, list)};
    for (const Blob& chunk : PiecesOf(changed, set)) {
      value += chunk;
      expected.push_back(Flashpix(0, chunk));
    }
    ASSERT_EQ(file.Set("/app2/flashpix", Bytes8(value)), ResultOk);
    const std::vector<Blob> written = PayloadsOf(file.SavedCopy(), kApp2);
    // Compared whole, the bytes of streams this long would flood the report.
    EXPECT_TRUE(written == expected);
  }
  // No segment holds it whole.
  EXPECT_EQ(Document(SmallJpeg()).Set("/app2/flashpix", Bytes8(list + StreamChunkOf(0, 0, stream))),
            ParseResultTooLarge);
}

// Exif and the multi-picture index.

Blob TiffWithMake(std::string_view make) { return BuildTiff({Ifd().Ascii(0x010F, make)}); }

TEST(ExifSegment, RoutesPathsToItsTiffStructure) {
  // The byte after "Exif" and its zero is padding, and "?" there does not keep the segment from
  // being parsed. Read back as a whole, the segment has a zero in that place, at index 5.
  const Blob payload = Terminated("Exif") + "?" + TiffWithMake("Acme");
  const Document file(SmallJpeg(Segment(kApp1, payload)));
  EXPECT_EQ(file.Names("/app1"), "tiff");
  ExpectValues(file, {{"/app1/ifd/{ushort=0x010F}", "Text Acme"},
                      {"/app1/tiff/ifd/{ushort=0x010F}", "Text Acme"},
                      {"/app1/tiff[1]/ifd", "ParseResultOutOfRange"}});
  EXPECT_EQ(file.GetBytes("/app1"), Patched(payload, 5, Zeros(1)));
  ExpectRefusals(file, {{"/app1/tiff", Short(1), ParseResultBadValueType},
                        {"/app1/gps", Short(1), ParseResultNotImplemented}});

  // "Omni" is as long as "Acme", yet replacing the whole structure counts as resized.
  Must(file.Set("/app1/tiff", Bytes8(TiffWithMake("Omni"))));
  EXPECT_EQ(file.Flags(), "modified resized");
  EXPECT_EQ(file.SavedAndReopened().Get("/app1/ifd/{ushort=0x010F}"), "Text Omni");
  // Without its TIFF data the segment itself goes, whereas an image resource segment stays behind
  // with its bare identifier.
  Must(file.Remove("/app1/tiff"));
  EXPECT_THAT(PayloadsOf(file.SavedCopy(), kApp1), IsEmpty());
}

TEST(ExifSegment, RefusesWhatWouldOutgrowTheSegment) {
  const Blob tiff = TiffWithMake("Abcde");
  const Document file(SmallJpeg(ExifSegment(tiff)));
  const char* const path = "/app1/ifd/{ushort=0xC000}";
  // 65527 is the largest payload, 65533, less the six bytes of the Exif header. Twenty more are
  // set aside for what the new entry costs besides its value. One byte too many is refused by Set
  // already, not first by Save.
  const std::size_t room = 65527 - tiff.size() - 20;
  ExpectRefusals(file, {{path, Bytes8(Pattern(room + 1)), ParseResultTooLarge}});
  EXPECT_EQ(file.Set(path, Bytes8(Pattern(room))), ResultOk);
  // A value that takes the place of another needs no more room.
  EXPECT_EQ(file.Set(path, Bytes8(Pattern(room, 2))), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().GetBytes(path), Pattern(room, 2));
}

/// TIFF data that fills an Exif segment whole, as some cameras write it: another maker's note that
/// reads as a directory, and 3 KB of zeros behind all that anything claims.
Blob FullExifWithZerosBehind() {
  // With the six-byte header this gives a payload of 65532, one below the limit. There is
  // practically no room to append, so growth has to come from the zeros.
  constexpr std::size_t kFull = 65526;
  constexpr std::size_t kZerosBehind = 3000;
  // The note's entry holds an offset counted from the start of the TIFF data, so the note must
  // know its own position. Its text starts 2 + 12 + 4 = 18 bytes in, after count, entry and
  // next-directory link.
  const auto build = [](std::uint32_t note_at) {
    const Blob note = Le16(1) + Le16(1) + Le16(kUndefinedField) + Le32(8) +
                      Le32(note_at + 2 + 12 + 4) + Le32(0) + "NOTEDATA";
    Ifd exif = Ifd().Data(0x9000, "0231");
    // The entry only points to the note, whose bytes are appended behind the built structure. The
    // zeros after it are claimed by no entry.
    exif.Raw(kMakerNoteTag, kUndefinedField, static_cast<std::uint32_t>(note.size()), note_at);
    const Ifd ifd0 = Ifd().Ascii(0x010F, "Other Maker").Data(0xC000, Pattern(kFull - kZerosBehind));
    const Blob tiff = BuildTiff({Ifd(ifd0).Sub(kExifTag, exif)}) + note;
    return tiff + Zeros(kFull - tiff.size());
  };
  // The first pass uses position 0 merely to find out where the note lands. Offsets have a fixed
  // width, so the layout is the same in the second pass and the position found is right for it.
  const Blob draft = build(0);
  return build(static_cast<std::uint32_t>(draft.find(Le16(1) + Le16(1) + Le16(kUndefinedField))));
}

TEST(ExifSegment, GrowsIntoTheZerosBehindAllThatAnythingClaims) {
  const Blob tiff = FullExifWithZerosBehind();
  const Blob original = SmallJpeg(ExifSegment(tiff));
  ASSERT_EQ(HeaderSegments(original).at(0).payload.size(), 65532U);
  const std::size_t note_at = tiff.find("NOTEDATA");
  const Document file(original);
  // Three-digit numbers keep one text from being part of another: "text 1" would be found inside
  // "text 10". Even numbers are 600 bytes longer, so the value keeps growing and shrinking.
  const auto text = [](int n) {
    return "text " + std::to_string(100 + n) + Blob(n % 2 == 0 ? 600 : 0, '-');
  };
  // The ten long texts come to more than 6000 bytes, twice the 3000 zeros. All saves can succeed
  // only if the room of replaced texts is used again.
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE("save " + std::to_string(n));
    ASSERT_EQ(file.Set("/app1/ifd/{ushort=0x013B}", Text(text(n))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob content = file.Content();
    // What ends the data once the old directory is gone goes with the end of the segment.
    EXPECT_LE(content.size(), original.size());
    // The note must stay exactly where it was, since its own offset is not relative to the note
    // and would point to the wrong place after a move.
    EXPECT_EQ(content.substr(original.find(tiff) + note_at, 8), "NOTEDATA");
    // Replaced texts must be gone from the bytes too, not merely unreferenced.
    for (int earlier = 0; earlier < n; ++earlier) {
      EXPECT_EQ(content.find(text(earlier)), Blob::npos) << earlier;
    }
    EXPECT_EQ(Document(content).Get("/app1/ifd/{ushort=0x013B}"), "Text " + text(n));
  }
}

TEST(ExifSegment, CountsWhatATextAndAValueInItsEntryTakeWritten) {
  // A copyright in CJK takes three bytes a character in UTF-8.
  std::string cjk;
  // 30000 characters make 90000 bytes, which no segment holds. Counted as characters, or as 60000
  // bytes of UTF-16, the text would seem to fit. The shorter one takes 60000 bytes and ends on a
  // character boundary.
  for (int i = 0; i < 30000; ++i) cjk += "\xE8\x91\x97";
  const Blob tiff = TiffWithMake("Abc");
  const Blob original = SmallJpeg(ExifSegment(tiff));
  const Document file(original);
  ExpectRefusals(file, {{"/app1/ifd/{ushort=0x8298}", Text(cjk), ParseResultTooLarge}});
  const std::string fits = cjk.substr(0, 3 * 20000);
  Must(file.Set("/app1/ifd/{ushort=0x8298}", Text(fits)));
  EXPECT_EQ(file.SavedAndReopened().Get("/app1/ifd/{ushort=0x8298}"), "Text " + fits);

  // "Abc" stood in its entry, so a longer make gains no room from it.
  const Document small(original);
  // "Abc" and its zero are four bytes and sit inside the entry, so replacing them frees nothing
  // outside it. A text takes one byte more than its characters: room - 2 fits, room + 2 does not.
  const std::size_t room = 65527 - tiff.size();
  ExpectRefusals(small, {{kJpegMake, Text(Blob(room + 2, 'm')), ParseResultTooLarge}});
  Must(small.Set(kJpegMake, Text(Blob(room - 2, 'm'))));
  EXPECT_EQ(small.SavedAndReopened().Get(kJpegMake), "Text " + Blob(room - 2, 'm'));
}

TEST(Segments, ThatTheirParserRefusesStayAsTheyAre) {
  // Each payload has a known identifier but ends too early or goes on with something its parser
  // can't use. The document still opens, and the bytes are kept without being understood.
  const std::pair<std::uint16_t, Blob> cases[] = {
      {kApp0, Terminated("JFIF") + Hex("0101")},
      {kApp1, Terminated("Exif")},
      {kApp1, Terminated("Exif") + Zeros(1) + "not a TIFF header"},
      {kApp1, Terminated("http://ns.adobe.com/xmp/extension/") + Pattern(60)},
      {kApp2, Terminated("FPXR") + Zeros(1)},
      {kApp2, Terminated("MPF")},
  };
  for (const auto& [marker, payload] : cases) {
    const Document file(SmallJpeg(Segment(marker, payload)));
    // The new comment makes the file grow, so the segments have to be copied to new places and not
    // merely left alone.
    Must(file.Set("/com", Bytes8("grows")));
    EXPECT_THAT(PayloadsOf(file.SavedCopy(), marker), ElementsAre(payload));
  }
}

TEST(MpEntries, AreRecordsInTheOrderOfTheHeader) {
  const Blob image = SmallJpeg({}, 8, 2);
  // The index has a byte order of its own, given by its TIFF header, and the 16-byte records (4 +
  // 4 + 4 + 2 + 2) follow it. The size is at offset 4 of a record, as the substr below relies on.
  for (const Endian order : {Endian::Little, Endian::Big}) {
    const Blob original = MultiPictureJpeg({}, {{kMpVga, image}}, order);
    const Document file(original);
    const std::string entries = "/app2/mpf/ifd/mpentry";
    EXPECT_EQ(file.Names("/app2"), "mpf");
    EXPECT_EQ(file.Names(entries), "[0]mpdata [1]mpdata");
    EXPECT_EQ(file.Names(entries + "/mpdata"), "type size offset entry1 entry2");
    EXPECT_EQ(file.Get(entries + "/[1]mpdata/size"), "Long " + std::to_string(image.size()));
    EXPECT_EQ(file.GetBytes(entries + "/[1]mpdata").substr(4, 4), Number(image.size(), 4, order));
    EXPECT_EQ(file.Get(entries + "/[2]mpdata"), "ParseResultOutOfRange");
    EXPECT_EQ(file.Get(entries + "/mpdata/{uint=9}"), "ParseResultNotFound");
    EXPECT_EQ(file.Remove(entries + "/mpdata/type"), ParseResultNotImplemented);
    // A wrong value type for a field gives ResultNullArgument, whereas a record of the wrong
    // length, 15 bytes instead of 16, gives ParseResultBadValueType.
    ExpectRefusals(file,
                   {{"/app2/mpf/ifd/mpentry/mpdata/type", Short(1), ResultNullArgument},
                    {"/app2/mpf/ifd/mpentry/mpdata/{uint=9}", Long(1), ParseResultNotFound},
                    {"/app2/mpf/ifd/mpentry/mpdata", Bytes8(Zeros(15)), ParseResultBadValueType},
                    {"/app2/mpf/ifd/mpentry/[3]mpdata/type", Long(1), ParseResultOutOfRange}});

    Must(file.Set(entries + "/[1]mpdata/entry2", Short(5)));
    EXPECT_EQ(file.SavedAndReopened().Get(entries + "/[1]mpdata/entry2"), "Short 5");
    EXPECT_EQ(CountDifferences(file.Content(), original), 1U);
  }
}

TEST(MpEntries, AreCopiedIntoANewIndexInItsByteOrder) {
  const char* const entries = "/app2/mpf/ifd/mpentry";
  const Document donor(MultiPictureJpeg({}, {{kMpVga, SmallJpeg()}}, Endian::Big));
  const Document file(SmallJpeg());
  // The target has no index yet, so one is created for the records. Their numbers come from a
  // big-endian file and must read the same under the header of the new index.
  Must(file.Set(entries, donor.GetValue(entries)));
  EXPECT_EQ(file.Get("/app2/mpf/ifd/mpentry/[1]mpdata/type"), "Long " + std::to_string(kMpVga));
}

TEST(MpEntries, RemovingThemAtAnyLevelTakesTheImagesAlong) {
  // From a single record up to the whole structure, each removal must also drop the image the
  // index refers to. The saved copy then equals a plain SmallJpeg from the scan on, with nothing
  // left behind it.
  for (const char* path :
       {"/app2/mpf/ifd/mpentry/[1]mpdata", "/app2/mpf/ifd/mpentry", "/app2/mpf/ifd", "/app2/mpf"}) {
    const Document file(MultiPictureJpeg({}, {{kMpVga, SmallJpeg({}, 8, 2)}}));
    EXPECT_EQ(file.Remove(path), ResultOk) << path;
    EXPECT_EQ(file.Exists("/vgaimage"), "false") << path;
    EXPECT_EQ(FromScanOn(file.SavedCopy()), FromScanOn(SmallJpeg())) << path;
  }
}

// All of them.

Blob JpegWithEverySegment(std::size_t bulk) {
  // `bulk` is spent three times: in the XMP packet, the profile and resource 1036. The profile is
  // one chunk, so bulk and its 14-byte header have to fit one segment.
  return SmallJpeg(
      JfifSegment() + ExifSegment(TiffWithMake("Acme")) +
      XmpSegment(XmpPacketOf("<xmp:Label>Red</xmp:Label>", {}, bulk)) +
      Segment(kApp2, Icc(1, 1, Pattern(bulk))) +
      Segment(kApp13, Resources(Resource(0x404, Caption("Old")) + Resource(1036, Pattern(bulk)))));
}

TEST(Segments, OpeningLeavesTheirBulkInTheFile) {
  FaultyStream stream(JpegWithEverySegment(60000));
  const Document file(&stream);
  EXPECT_EQ(file.Get("/app1/ifd/{ushort=0x010F}"), "Text Acme");
  // The three bulks come to 180000 bytes. Fewer than 30000 read means that not even one of them
  // was loaded by the open and the Exif lookup.
  EXPECT_LT(stream.bytes_read, 30000U);

  // Once everything is loaded, the stream's content is thrown away. The values that still come
  // back must therefore be in memory.
  Must(file.Parser().LoadAll());
  stream.content.clear();
  EXPECT_EQ(file.GetBytes("/app2/icc"), Pattern(60000));
  ExpectValues(file,
               {{"/app1/xmp/xmp:Label", "Text Red"}, {"/app13/iim/{ushort=120}", "Text Old"}});
}

TEST(Segments, FailedReadIsReportedAndCanBeRepeated) {
  for (const char* path : {"/app1/xmp/xmp:Label", "/app13/iim/{ushort=120}"}) {
    FaultyStream stream(JpegWithEverySegment(100));
    const Document file(&stream);
    // The failure is set for the next read after the open. Exists has to report it instead of
    // answering "false", and must not remember it: the second call reads again and finds the
    // value.
    stream.failing_read = stream.reads;
    EXPECT_EQ(file.Exists(path), "ResultReadFailed") << path;
    EXPECT_EQ(file.Exists(path), "true") << path;
  }
}

}  // namespace
}  // namespace cux::test
