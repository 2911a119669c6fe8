// Standard and extended XMP in the APP1 segments of a JPEG.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jpeg/segments/xmp/md5.h"
#include "runtime/text/conversions.h"
#include "support/client.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Counted from the start of the payload, without marker and length: the namespace address takes 34
// bytes, its terminating zero 1, the GUID 32, and the full size and the offset 4 each, so 34 + 1 +
// 32 + 4 + 4 = 75. Chunk() lays out exactly these fields, so a change to one needs a change to the
// other.
constexpr std::size_t kChunkHeaderSize = 75;
// A made-up value, not the digest of the extensions that carry it. The tests that read such files
// thus rely on chunks being matched by GUID alone, without a check of the digest.
constexpr std::string_view kGuid = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kLabel = "/app1/xmp/xmp:Label";
constexpr const char* kRating = "/app1/xmp/xmp:Rating";
constexpr const char* kAnnouncement = "/app1/xmp/xmpNote:HasExtendedXMP";

// The packet holds a rating but no label, so a label read from a file that starts with this can
// only have come from the extension.
Blob Announcing(std::string_view guid) {
  return XmpSegment(XmpPacketOf("<xmp:Rating>3</xmp:Rating>",
                                " xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                                " xmpNote:HasExtendedXMP='" +
                                    Blob(guid) + "'"));
}

// The size field holds the length of the whole extension, not of the slice, as the format asks. By
// default the slice runs from the offset to the end, so Chunk(e, 0, 100) + Chunk(e, 100) covers
// the extension exactly once.
Blob Chunk(const Blob& extension, std::size_t offset, std::size_t size = Blob::npos,
           std::string_view guid = kGuid) {
  return Segment(kApp1, "http://ns.adobe.com/xmp/extension/" + Zeros(1) + Blob(guid) +
                            Be32(extension.size()) + Be32(offset) + extension.substr(offset, size));
}

// Has to stay longer than 200 bytes: one test cuts it there to get XML that does not parse, and
// others split it at 100.
Blob Extension() { return XmpPacketOf("<xmp:Label>Far</xmp:Label>"); }

// An outside implementation to compare with. md5sum prints the digest followed by the file name,
// so the cut after 32 characters leaves the digest alone, and tr raises the hex letters to the
// upper case that the GUIDs use.
Blob Md5Sum(std::string_view bytes) {
  return RunTool("md5sum in | tr a-f A-F", bytes).substr(0, kGuid.size());
}

TEST(Md5, AgreesWithMd5sumAroundTheBlockSize) {
  // MD5 appends one byte and an eight-byte length and fills up to blocks of 64. A message of 55
  // bytes is the longest that still fits one block (55 + 1 + 8 = 64), while 56 needs a second one.
  // 63 to 65 cross the block boundary itself, and 1000 runs over many blocks.
  for (const std::size_t size : {0U, 3U, 55U, 56U, 63U, 64U, 65U, 1000U}) {
    const Blob message = Pattern(size);
    EXPECT_EQ(HexText(jpeg::Md5(AsBytes(message))), Md5Sum(message)) << size;
  }
}

TEST(XmpSegment, IsCreatedEditedInItsPaddingAndRemoved) {
  const Document file(SmallJpeg());
  // The same property is created by the next call, so it is the prefix in front of the path that
  // causes the refusal.
  EXPECT_EQ(file.Set("@[2:1],/app1/xmp/xmp:Rating", Text("1")), ParseResultNotCreated);
  Must(file.Set(kRating, Text("1")));
  Must(file.Save());
  const Blob before = file.Content();
  EXPECT_EQ(file.GetBytes("/app1/xmp[0]").size(), 2560U);
  // The raw segment can be read by index but not replaced that way. The whole packet is written
  // through "/app1/xmp" without an index.
  EXPECT_EQ(file.Set("/app1/xmp[0]", Bytes8("raw")), ParseResultOutOfRange);

  // The new label takes its bytes from the padding of the packet. The flag is therefore "modified"
  // and not "resized", and the saved file keeps its length.
  Must(file.Set(kLabel, Text("Red")));
  EXPECT_EQ(file.Flags(), "modified");
  const Document reopened = file.SavedAndReopened();
  EXPECT_EQ(file.Content().size(), before.size());
  EXPECT_EQ(reopened.Get(kRating) + reopened.Get(kLabel), "Text 1Text Red");

  Must(file.Remove("/app1/xmp"));
  // Removing the packet takes its segment along, so what remains equals the JPEG from before the
  // first edit, byte for byte.
  EXPECT_EQ(file.SavedCopy(), SmallJpeg());
  Must(file.Set(kLabel, Text("Again")));
  // The rating set earlier must not come back with the new packet.
  EXPECT_EQ(file.SavedAndReopened().Names("/app1/xmp"), "xmp:Label");
}

TEST(XmpSegment, PacketThatDoesNotParseIsCarriedThrough) {
  // The packet breaks off inside an open tag, so parsing fails however lenient the reader is about
  // content.
  const Blob segment = XmpSegment("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF");
  const Document file(SmallJpeg(segment));
  EXPECT_EQ(file.Exists(kLabel), "false");
  EXPECT_TRUE(Failed(file.Set(kLabel, Text("Red"))));
  // An edit elsewhere makes the file be written anew, and the unreadable segment has to be copied
  // as it stands instead of being serialized again.
  Must(file.Set("/com", Bytes8("grows")));
  EXPECT_EQ(file.Save(), ResultOk);
  EXPECT_THAT(file.Content(), HasSubstr(segment));

  // Replacing the packet as a whole needs no parse of the old one, so this is a way out of the
  // damaged state where setting a single property is not.
  Must(file.Set("/app1/xmp", Bytes8(Extension())));
  // The four bytes dropped are the marker and the length, which PayloadsOf leaves out too.
  EXPECT_THAT(PayloadsOf(file.SavedCopy(), kApp1), ElementsAre(XmpSegment(Extension()).substr(4)));
}

TEST(XmpSegment, TheToolkitHasLittleCauseToPrint) {
  // It writes what it refuses to stderr, and cannot be stopped.
  const Blob damaged = XmpSegment("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF");
  testing::internal::CaptureStderr();
  {
    // The document lives in a scope of its own, so that whatever its destruction prints is
    // captured as well.
    const Document file(SmallJpeg(damaged));
    EXPECT_EQ(file.Names("/app1/xmp"), "ParseResultBadData");
    EXPECT_EQ(file.Get(kLabel), "ParseResultBadData");
    EXPECT_EQ(file.Exists(kLabel), "false");
    EXPECT_EQ(file.Set(kLabel, Text("Red")), ParseResultBadData);
    Must(file.Set("/com", Bytes8("grows")));
    Must(file.Save());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  // Four accesses to the damaged packet and a save may together cause one line at most. A parse
  // that was repeated, and complained, for each access would exceed that.
  EXPECT_LE(std::ranges::count(printed, '\n'), 1) << printed;

  testing::internal::CaptureStderr();
  {
    // From here on the packet is sound and only the requests are wrong. They must be refused
    // without a single character on stderr.
    const Document file(SmallJpeg(XmpSegment(RichXmpPacket())));
    const Value event = file.GetValue("/app1/xmp/<xmpseq>xmpMM:History/{uint=1}");
    EXPECT_EQ(file.Set("/app1/xmp/<xmpseq>dc:creator", event), ParseResultNotFound);
    EXPECT_EQ(file.Set("/app1/xmp/<xmpseq>t:New/t:Field", Text("a")), ParseResultNotFound);
    // These three bytes are U+FFFF in UTF-8: well-formed as UTF-8, but not a character that XML
    // 1.0 allows.
    EXPECT_EQ(file.Set("/app1/xmp/dc:source", Text("\xEF\xBF\xBF")), ParseResultBadData);
    // An alternative of structs has no languages, and items of alternative text need one.
    EXPECT_EQ(file.Set("/app1/xmp/<xmpstruct>t:All/<xmpalt>t:Choice/{'de'}", Text("a")),
              ParseResultNotFound);
    // The title is an alternative in this packet, so asking for it as a bag contradicts what is
    // stored.
    EXPECT_EQ(file.Set("/app1/xmp/<xmpbag>dc:title", Text("a")), ParseResultBadData);
    EXPECT_EQ(file.Get("/app1/xmp/<xmpstruct>t:All/<xmpalt>t:Choice"), "ParseResultNotFound");
    // None of the refused calls may leave the document marked as changed.
    EXPECT_EQ(file.Flags(), "");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(XmpSegment, IsSplitFromTheLimitOn) {
  const Document file(SmallJpeg());
  Must(file.Set(kLabel, Text("x")));
  const Blob padded = file.GetBytes("/app1/xmp[0]");
  const std::size_t trailer = padded.rfind("<?xpacket");
  // All but the label and the padding, in front of which the toolkit puts one blank of its own.
  const std::size_t overhead = padded.rfind('>', trailer) + 1 + padded.size() - trailer;

  Must(file.Set(kLabel, Text(Blob(65000 - overhead, 'x'))));
  // The content alone needs 65000 bytes, and padding fills only what is left below the limit of
  // 65400. Full padding must not push a packet that fits into a split.
  EXPECT_EQ(file.GetBytes("/app1/xmp[0]").size(), 65399U);
  Must(file.Set(kLabel, Text(Blob(65399 - overhead, 'x'))));
  EXPECT_EQ(file.Exists(kAnnouncement), "false");
  // One byte more than the label before, and the packet reaches 65400, the first size that is
  // split.
  Must(file.Set(kLabel, Text(Blob(65400 - overhead, 'x'))));
  EXPECT_EQ(file.Exists(kAnnouncement), "true");
}

TEST(ExtendedXmp, SplitKeepsEveryNodeAndNamesTheExtensionByItsDigest) {
  const Document file(SmallJpeg(XmpSegment(RichXmpPacket())));
  const std::string languages = file.Names("/app1/xmp/<xmpalt>dc:title");
  const Blob label(150000, 'x');
  Must(file.Set(kLabel, Text(label)));
  const Document reopened = file.SavedAndReopened();
  EXPECT_EQ(reopened.Get(kLabel), "Text " + label);
  EXPECT_EQ(reopened.Names("/app1/xmp/<xmpalt>dc:title"), languages);
  EXPECT_EQ(reopened.Flags() + file.Flags(), "");

  const std::vector<Blob> payloads = PayloadsOf(file.Content(), kApp1);
  // The packet and three chunks: a label of 150000 characters fills two chunks of 65400 and leaves
  // a rest for the third.
  ASSERT_EQ(payloads.size(), 4U);
  Blob data;
  for (std::size_t i = 1; i < payloads.size(); ++i) data += payloads[i].substr(kChunkHeaderSize);
  // The digest covers the serialized extension only up to its first zero byte; whatever follows
  // that is left out.
  const Blob guid = Md5Sum(data.substr(0, data.find('\0')));
  EXPECT_THAT(payloads[0], HasSubstr(guid));
  // Searching for the three chunks as one string also proves that they are adjacent, in the order
  // of their offsets, and that all of them carry the total size and the GUID.
  EXPECT_THAT(file.Content(),
              HasSubstr(Chunk(data, 0, 65400, guid) + Chunk(data, 65400, 65400, guid) +
                        Chunk(data, 130800, Blob::npos, guid)));
  EXPECT_THAT(RunTool("exempi -x in", file.Content()), HasSubstr(label));

  // With the long label gone everything fits one segment again. The properties that had moved must
  // return from the extension, and the announcement must go with the chunks.
  Must(file.Set(kLabel, Text("Short")));
  EXPECT_EQ(file.SavedAndReopened().Names("/app1/xmp/<xmpalt>dc:title"), languages);
  EXPECT_THAT(PayloadsOf(file.Content(), kApp1), ElementsAre(Not(HasSubstr("HasExtendedXMP"))));
}

TEST(ExtendedXmp, ChunksAreJoinedByOffset) {
  const Blob extension = Extension();
  // A chunk under another GUID belongs to no announced extension. It is listed as unknown, does
  // not disturb the join, and outlives the edit below.
  const Blob stranger = Chunk(extension, 0, 50, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  const Blob original =
      SmallJpeg(Announcing(kGuid) + stranger + Chunk(extension, 100) + Chunk(extension, 0, 100));
  const Document file(original);
  EXPECT_EQ(file.Names("/app1"), "xmp [0]unknown");
  EXPECT_EQ(file.Get(kRating) + file.Get(kLabel), "Text 3Text Far");
  // The index follows the order in the file, not the offsets: the chunk for offset 100 comes first
  // there, so [2] is the one for offset 0. The header is not part of the bytes.
  EXPECT_EQ(file.GetBytes("/app1/xmp[2]"), extension.substr(0, 100));
  EXPECT_EQ(file.Get("/app1/xmp[3]"), "ResultNullArgument");
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.SavedCopy(), original);

  // Now all fits the standard segment.
  Must(file.Set(kRating, Text("4")));
  EXPECT_THAT(file.Flags(), HasSubstr("resized"));
  EXPECT_THAT(PayloadsOf(file.SavedCopy(), kApp1),
              ElementsAre(HasSubstr("Far"), stranger.substr(4)));
}

TEST(ExtendedXmp, ChunksAnywhereAmongTheApp1SegmentsAreJoinedAndWrittenBehindThePacket) {
  const Blob label(100000, 'x');
  const Blob extension = XmpPacketOf("<xmp:Label>" + label + "</xmp:Label>");
  const Blob file_bytes =
      SmallJpeg(Chunk(extension, 65000) + ExifSegment(BuildTiff({Ifd().Ascii(0x010F, "Zelno")})) +
                Announcing(kGuid) + Chunk(extension, 0, 65000));
  const Document file(file_bytes);
  EXPECT_EQ(file.Get(kLabel), "Text " + label);
  EXPECT_EQ(file.Get(kJpegMake), "Text Zelno");
  // Without an edit the unusual order is left alone; only a changed packet causes the chunks to be
  // arranged anew.
  EXPECT_EQ(file.SavedCopy(), file_bytes);

  Must(file.Set(kRating, Text("5")));
  const Blob saved = file.SavedCopy();
  const std::vector<Blob> payloads = PayloadsOf(saved, kApp1);
  ASSERT_EQ(payloads.size(), 4U);
  EXPECT_TRUE(payloads[0].starts_with("Exif"));
  EXPECT_THAT(payloads[1], HasSubstr("Rating>5<"));
  Blob data;
  for (std::size_t i = 2; i < payloads.size(); ++i) {
    // The offset is the last field of the header, at bytes 71 to 74, and has to equal the amount
    // of data gathered from the chunks before it.
    EXPECT_EQ(payloads[i].substr(kChunkHeaderSize - 4, 4), Be32(data.size()));
    data += payloads[i].substr(kChunkHeaderSize);
  }
  EXPECT_THAT(data, HasSubstr(label));
  // The made-up GUID cannot survive a rewrite: the packet has to announce the digest of the
  // extension now written.
  EXPECT_THAT(payloads[1], HasSubstr(Md5Sum(data.substr(0, data.find('\0')))));
  EXPECT_EQ(Document(saved).Get(kLabel), "Text " + label);
}

TEST(ExtendedXmp, ChunksThatDoNotMakeUpTheExtensionAreKeptAndStillAnnounced) {
  const Blob extension = Extension();
  // Four ways to fail: the start is absent, the whole comes twice, a second chunk overlaps the
  // first, and the size field promises far more than there is.
  const Blob missing = Chunk(extension, 100);
  const Blob twice = Chunk(extension, 0) + Chunk(extension, 0);
  const Blob surplus = Chunk(extension, 0) + Chunk(extension, 100);
  // The size field lies behind 34 + 1 + 32 = 67 bytes of payload, and marker and length add 4 in
  // front.
  const Blob huge = Patched(Chunk(extension, 0), 4 + 67, Be32(0xFFFFFFFF));
  for (const Blob& chunks : {missing, twice, surplus, huge}) {
    const Document file(SmallJpeg(Announcing(kGuid) + chunks));
    EXPECT_EQ(file.Exists(kLabel), "false");
    EXPECT_EQ(file.Get(kAnnouncement), "Text " + Blob(kGuid));
    EXPECT_EQ(file.Flags(), "");
    Must(file.Set(kRating, Text("4")));
    const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
    ASSERT_FALSE(payloads.empty());
    EXPECT_THAT(payloads[0], AllOf(HasSubstr("Rating>4<"), HasSubstr(kGuid)));
    Blob kept;
    // PayloadsOf strips marker and length, so the segments are built again to compare them with
    // the original bytes, order included.
    for (std::size_t i = 1; i < payloads.size(); ++i) kept += Segment(kApp1, payloads[i]);
    EXPECT_EQ(kept, chunks);
  }
  // An announcement of nothing in the file reads as none.
  const Document file(SmallJpeg(Announcing(kGuid)));
  EXPECT_EQ(file.Names("/app1/xmp"), "xmp:Rating");
}

TEST(ExtendedXmp, LargestPropertiesMoveFirst) {
  Blob small;
  // Forty small properties show that the split picks by size: moving t:Big alone is enough, so
  // neither these nor the label of 3000 characters may leave the packet.
  for (int i = 0; i < 40; ++i)
    small += "<t:p" + std::to_string(i) + ">small</t:p" + std::to_string(i) + ">";
  const Document file(SmallJpeg(XmpSegment(XmpPacketOf(small))));
  Must(file.Set("/app1/xmp/t:Big", Text(Blob(70000, 'b'))));
  Must(file.Set(kLabel, Text(Blob(3000, 'l'))));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  // The packet and two chunks, since 70000 bytes exceed the 65400 that one chunk holds.
  ASSERT_EQ(payloads.size(), 3U);
  EXPECT_THAT(payloads[0], AllOf(HasSubstr("<t:p0>small"), HasSubstr("<t:p39>small"),
                                 HasSubstr(Blob(3000, 'l')), Not(HasSubstr("bbbb"))));
}

TEST(ExtendedXmp, AnAliasKeptApartStaysWithWhatItStandsFor) {
  // The toolkit treats xmp:Title as an alias of dc:title. Here both are present with different
  // values, so neither may replace the other.
  const Document file(SmallJpeg(XmpSegment(XmpPacketOf(
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"
      "<xmp:Title>Alias</xmp:Title>"))));
  Must(file.Set("/app1/xmp/t:Big", Text(Blob(70000, 'b'))));
  // Makes the title the largest property after t:Big. It still stays, along with its alias,
  // because moving t:Big already frees enough room.
  Must(file.Set("/app1/xmp/<xmpalt>dc:title", Text(Blob(3000, 'l'))));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  ASSERT_EQ(payloads.size(), 3U);
  EXPECT_THAT(payloads[0], AllOf(HasSubstr("<xmp:Title>Alias</xmp:Title>"),
                                 HasSubstr(Blob(3000, 'l')), Not(HasSubstr("bbbb"))));
  const Blob extension =
      payloads[1].substr(kChunkHeaderSize) + payloads[2].substr(kChunkHeaderSize);
  EXPECT_THAT(extension, AllOf(HasSubstr("bbbb"), Not(HasSubstr("Title")), Not(HasSubstr("cux."))));
  const Document again = file.SavedAndReopened();
  EXPECT_EQ(again.Get("/app1/xmp/xmp:Title"), "Text Alias");
  EXPECT_EQ(again.Get("/app1/xmp/<xmpalt>dc:title"), "Text " + Blob(3000, 'l'));

  // Neither would fit in a segment.
  Must(again.Set("/app1/xmp/xmp:Title", Text(Blob(70000, 'a'))));
  const Blob before = again.Content();
  // The alias and its title are not parted to make them fit, so the save fails as a whole and the
  // content stays what it was.
  EXPECT_EQ(again.Save(), ParseResultTooLarge);
  EXPECT_EQ(again.Content(), before);
}

TEST(ExtendedXmp, AnAliasKeptApartInTheExtensionIsMergedApart) {
  const Blob extension = XmpPacketOf(
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"
      "<xmp:Title>Alias</xmp:Title>");
  // The alias and its title both arrive from the extension. The rewrite merges them into the
  // packet as two properties, and as everything fits, no chunk remains.
  const Document file(SmallJpeg(Announcing(kGuid) + Chunk(extension, 0)));
  EXPECT_EQ(file.Get("/app1/xmp/xmp:Title") + file.Get("/app1/xmp/<xmpalt>dc:title"),
            "Text AliasText Base");
  Must(file.Set(kRating, Text("4")));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  ASSERT_EQ(payloads.size(), 1U);
  EXPECT_THAT(payloads[0], AllOf(HasSubstr("<xmp:Title>Alias</xmp:Title>"), HasSubstr(">Base<"),
                                 Not(HasSubstr("cux."))));
}

TEST(ExtendedXmp, AnAliasAndWhatItStandsForInTheOtherPacketStayApart) {
  constexpr std::string_view kNamespaces =
      " xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
      " xmlns:xmpNote='http://ns.adobe.com/xmp/note/'";
  const Blob title =
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt>"
      "</dc:title>";
  // The order in "stored" matters: the test edits the first entry at the end and expects the
  // second to keep its value.
  struct Case {
    Blob standard;
    Blob extension;
    std::vector<std::pair<std::string, std::string>> stored;
  };
  const std::pair<std::string, std::string> alias = {"xmp:Title", "Alias"};
  const std::pair<std::string, std::string> base = {"<xmpalt>dc:title", "Base"};
  const std::pair<std::string, std::string> digitized = {"exif:DateTimeDigitized", "2001"};
  const std::pair<std::string, std::string> created = {"xmp:CreateDate", "2002"};
  // The first two pairs are tried both ways round, with the alias in the standard packet and with
  // it in the extension.
  const Case cases[] = {
      {"<xmp:Title>Alias</xmp:Title>", title, {alias, base}},
      {title, "<xmp:Title>Alias</xmp:Title>", {alias, base}},
      {"<exif:DateTimeDigitized>2001</exif:DateTimeDigitized>",
       "<xmp:CreateDate>2002</xmp:CreateDate>",
       {digitized, created}},
      {"<xmp:CreateDate>2002</xmp:CreateDate>",
       "<exif:DateTimeDigitized>2001</exif:DateTimeDigitized>",
       {digitized, created}},
      // Two aliases of dc:creator, which neither packet holds.
      {"<tiff:Artist>Ann</tiff:Artist>",
       "<xmp:Author>Bob</xmp:Author>",
       {{"tiff:Artist", "Ann"}, {"xmp:Author", "Bob"}}},
  };
  // Too large for the standard packet, so that the rewrite has to split again and could part the
  // pair in doing so.
  const Blob big = "<t:Big>" + Blob(70000, 'b') + "</t:Big>";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.standard);
    const Blob extension = XmpPacketOf(test.extension + big, kNamespaces);
    const Blob segments = XmpSegment(XmpPacketOf("<xmp:Rating>3</xmp:Rating>" + test.standard,
                                                 Blob(kNamespaces) + " xmpNote:HasExtendedXMP='" +
                                                     Blob(kGuid) + "'")) +
                          Chunk(extension, 0, 65000) + Chunk(extension, 65000);
    const Document file(SmallJpeg(segments));
    for (const auto& [name, value] : test.stored) {
      EXPECT_EQ(file.Get("/app1/xmp/" + name), "Text " + value) << name;
    }
    // An edit outside the XMP must not cause the two packets to be merged and written anew.
    Must(file.Set("/com", Bytes8("grows")));
    EXPECT_THAT(file.SavedCopy(), HasSubstr(segments));

    // Both stay in the standard packet, where a reader of both packets finds what it stands for.
    Must(file.Set(kRating, Text("4")));
    const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
    ASSERT_EQ(payloads.size(), 3U);
    EXPECT_THAT(payloads[0], AllOf(HasSubstr("Rating>4<"), Not(HasSubstr("bbbb"))));
    for (const auto& [name, value] : test.stored) {
      // Strips the type in front of a name: "<xmpalt>dc:title" becomes "dc:title". Without a '>'
      // find returns npos, and npos + 1 wraps to 0, which keeps the whole name.
      const std::string local = name.substr(name.find('>') + 1);
      EXPECT_THAT(payloads[0], AllOf(HasSubstr("<" + local), HasSubstr(">" + value + "<"))) << name;
      EXPECT_THAT(payloads[1] + payloads[2], Not(HasSubstr(local))) << name;
    }
    EXPECT_THAT(payloads[0] + payloads[1] + payloads[2], Not(HasSubstr("cux.")));
    const Document again = file.SavedAndReopened();
    // Writing one of the pair after a reload must reach that property alone and not pass through
    // to the other.
    EXPECT_EQ(again.Set("/app1/xmp/" + test.stored[0].first, Text("New")), ResultOk);
    const Document last = again.SavedAndReopened();
    EXPECT_EQ(last.Get("/app1/xmp/" + test.stored[0].first), "Text New");
    EXPECT_EQ(last.Get("/app1/xmp/" + test.stored[1].first), "Text " + test.stored[1].second);
  }
}

TEST(ExtendedXmp, ALoneAliasKeepsItsNameInEitherPacket) {
  // Too large for the standard packet, a lone alias moves to the extension as itself.
  const Blob caption(70000, 'c');
  const Document file(SmallJpeg(XmpSegment(
      XmpPacketOf("<pdf:Title>Coast</pdf:Title><photoshop:Caption>Short</photoshop:Caption>",
                  "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' "
                  "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"))));
  Must(file.Set("/app1/xmp/photoshop:Caption", Text(caption)));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  ASSERT_EQ(payloads.size(), 3U);
  // "dc:" would appear only if a property were written under the name that the alias stands for; a
  // namespace declaration reads "xmlns:dc=" and does not match.
  EXPECT_THAT(payloads[0], AllOf(HasSubstr("<pdf:Title>Coast</pdf:Title>"), Not(HasSubstr("dc:")),
                                 Not(HasSubstr("cccc"))));
  const Blob extension =
      payloads[1].substr(kChunkHeaderSize) + payloads[2].substr(kChunkHeaderSize);
  EXPECT_THAT(extension, AllOf(HasSubstr("<photoshop:Caption>" + caption), Not(HasSubstr("dc:")),
                               Not(HasSubstr("cux."))));
  const Document again = file.SavedAndReopened();
  EXPECT_EQ(again.Get("/app1/xmp/photoshop:Caption"), "Text " + caption);
  EXPECT_EQ(again.Get("/app1/xmp/pdf:Title"), "Text Coast");
  // Reading an alias by its own name must not make the property it stands for appear as well.
  EXPECT_EQ(again.Exists("/app1/xmp/<xmpalt>dc:description"), "false");

  const Blob digitized = "<exif:DateTimeDigitized>2001</exif:DateTimeDigitized>";
  // The opposite direction: the alias comes from the extension and moves into the standard packet,
  // again under its own name.
  const Document lone_in_extension(
      SmallJpeg(Announcing(kGuid) +
                Chunk(XmpPacketOf(digitized, "xmlns:exif='http://ns.adobe.com/exif/1.0/'"), 0)));
  EXPECT_EQ(lone_in_extension.Get("/app1/xmp/exif:DateTimeDigitized"), "Text 2001");
  Must(lone_in_extension.Set(kRating, Text("4")));
  EXPECT_THAT(PayloadsOf(lone_in_extension.SavedCopy(), kApp1),
              ElementsAre(AllOf(HasSubstr(">2001</exif:DateTimeDigitized>"),
                                Not(HasSubstr("CreateDate")))));
}

// A prefix that the toolkit knows names its own namespace in a path, also where the standard packet
// binds it to another.
TEST(ExtendedXmp, APrefixOfTheToolkitsNamesItsNamespaceWhateverThePacketBindsItTo) {
  const std::string other = "http://example.com/other/";
  Blob standard = XmpPacketOf("<xmp:Title>Own</xmp:Title>",
                              " xmlns:xmpNote='http://ns.adobe.com/xmp/note/'"
                              " xmpNote:HasExtendedXMP='" +
                                  Blob(kGuid) + "'");
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  // Binds the prefix xmp to another address in the standard packet only. Its xmp:Title is then a
  // property of that other namespace, while the extension still uses the usual binding.
  standard.replace(standard.find(xmp), xmp.size(), other);
  const Document file(SmallJpeg(XmpSegment(standard) + Chunk(Extension(), 0)));
  // The path means the toolkit's namespace, which holds no title in this file, even though the
  // packet spells its own title just like that.
  EXPECT_EQ(file.Get("/app1/xmp/xmp:Title"), "ParseResultNotFound");
  Must(file.Set(kRating, Text("1")));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  ASSERT_EQ(payloads.size(), 1U);
  // Both namespaces end up in one packet, so the two uses of the prefix have to be told apart when
  // it is written.
  EXPECT_THAT(payloads[0], AllOf(HasSubstr(other), HasSubstr(">Own</"), HasSubstr(">Far</")));
  const Document again = file.SavedAndReopened();
  EXPECT_EQ(again.Get("/app1/xmp/xmp:Label") + again.Get(kRating), "Text FarText 1");
  EXPECT_EQ(RunTool("exempi -R -g xmp:Label in", again.Content()), "Far\n");
  // The packet's own title reads under the name that the listing gives it.
  const std::string names = again.Names("/app1/xmp");
  // The prefix given to the other namespace is not fixed here but taken from the listing: the name
  // ends with the six characters of ":Title" and starts behind the blank before it, or at 0 if it
  // is the first.
  const std::size_t end = names.find(":Title") + 6;
  const std::size_t start = names.rfind(' ', end - 1) + 1;
  EXPECT_EQ(again.Get("/app1/xmp/" + names.substr(start, end - start)), "Text Own");
}

TEST(ExtendedXmp, AValueReadsBackAtItsPathWhereThePacketBindsThePrefixElsewhere) {
  const std::string other = "http://example.com/other/";
  Blob standard = XmpPacketOf("<xmp:Rating>3</xmp:Rating>");
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  standard.replace(standard.find(xmp), xmp.size(), other);
  const Document file(SmallJpeg(XmpSegment(standard)));
  const Blob large(70000, 'x');
  // The rating goes into the toolkit's namespace, where the packet has none yet, so this adds a
  // property instead of changing the 3. Its size then forces it into an extension.
  Must(file.Set(kRating, Text(large)));
  const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
  ASSERT_EQ(payloads.size(), 3U);
  const Document again = file.SavedAndReopened();
  EXPECT_EQ(again.Get(kRating), "Text " + large);
  // The packet's own rating stays beside it, under a prefix that the toolkit gave its namespace.
  EXPECT_THAT(again.Names("/app1/xmp"), testing::EndsWith("xmpNote:HasExtendedXMP xmp:Rating"));
}

TEST(ExtendedXmp, ALegacyNameInOnePacketLeavesTheInstanceIdOfTheOther) {
  const auto legacy = [](Blob packet) {
    // The 12 characters replaced are the empty attribute rdf:about='' itself.
    return packet.replace(packet.find("rdf:about=''"), 12, "rdf:about='uuid:1234'");
  };
  const Blob id = "<xmpMM:InstanceID>xmp.iid:5</xmpMM:InstanceID>";
  const Blob note =
      " xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='" + Blob(kGuid) + "'";
  // Tried both ways: the name in rdf:about sits in one packet and the explicit xmpMM:InstanceID in
  // the other. The explicit one has to win whichever packet it comes from.
  for (const bool in_standard : {true, false}) {
    SCOPED_TRACE(in_standard);
    Blob standard = XmpPacketOf("<xmp:Rating>3</xmp:Rating>" + (in_standard ? "" : id), note);
    Blob extension = XmpPacketOf(in_standard ? id : "<xmp:Label>Far</xmp:Label>");
    Blob& with_legacy_name = in_standard ? standard : extension;
    with_legacy_name = legacy(with_legacy_name);
    const Document file(SmallJpeg(XmpSegment(standard) + Chunk(extension, 0)));
    EXPECT_EQ(file.Get("/app1/xmp/xmpMM:InstanceID"), "Text xmp.iid:5");
    Must(file.Set(kRating, Text("4")));
    const std::vector<Blob> payloads = PayloadsOf(file.SavedCopy(), kApp1);
    ASSERT_EQ(payloads.size(), 1U);
    EXPECT_THAT(payloads[0], AllOf(HasSubstr(">xmp.iid:5<"), Not(HasSubstr("cux."))));
    // The extension is written anew, without the name of its own.
    if (in_standard) {
      EXPECT_THAT(payloads[0], HasSubstr("rdf:about='uuid:1234'"));
    }
  }
}

TEST(ExtendedXmp, ExtensionThatDoesNotParseSurvivesEdits) {
  // The chunks join without a gap, as their size field counts the 200 bytes that are left. It is
  // the XML that fails, after the join.
  const Blob broken = Extension().substr(0, 200);
  const Blob chunks = Chunk(broken, 0, 100) + Chunk(broken, 100);
  const Document file(SmallJpeg(Announcing(kGuid) + chunks));
  // The same document goes through all three labels, so each step starts from what the one before
  // has saved: a packet that fits, one that needs an extension of its own, and one that fits
  // again.
  for (const Blob& label : {Blob("Red"), Blob(70000, 'x'), Blob("Blue")}) {
    Must(file.Set(kLabel, Text(label)));
    EXPECT_EQ(file.SavedAndReopened().Get(kLabel), "Text " + label);
    EXPECT_THAT(file.Content(), HasSubstr(chunks));
    // The way to the chunks stays until the packet needs an extension of its own.
    EXPECT_EQ(file.Get(kAnnouncement) == "Text " + Blob(kGuid), label == "Red");
    // Once an extension of its own has replaced the old announcement, dropping that extension
    // leaves no announcement at all. The unreadable chunks stay in the file but are not announced
    // again.
    EXPECT_EQ(file.Exists(kAnnouncement) == "false", label == "Blue");
  }
}

}  // namespace
}  // namespace cux::test
