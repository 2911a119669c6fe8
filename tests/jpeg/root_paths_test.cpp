/*
 * Tests how paths address the parts of a JPEG file: which names a level lists, which segment a
 * path leads to, and where an edit adds, replaces or refuses one. A test joins built segments into
 * bytes, opens them as a Document and compares text, so a failed read shows as the name of its
 * result. Edits stay in the root until a save, and SavedCopy, Written or SavedAndReopened show
 * what they make of the bytes. The last tests cover the file kind and roots that are new, reopened
 * or embedded in a host stream.
 */
#include <gtest/gtest.h>

#include "paths/interfaces/format_interfaces.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/xmp_builder.h"

namespace cux::test {
namespace {

constexpr char kTables[] = "[0]dqt [0]sof [0]dht [1]dht [0]sos [0]eoi";

Blob ExifOf(const Ifd& ifd) { return ExifSegment(BuildTiff({ifd})); }
Blob AcmeExif() { return ExifOf(Ifd().Ascii(0x010F, "Acme")); }
Blob RatingXmp() { return XmpSegment(XmpPacketOf("<xmp:Rating>3</xmp:Rating>")); }
// Number and count take a byte each behind the zero-ended signature, so the data starts at byte 14
// of the payload. Chunks 1 and 2 of 2 with "ab" and "cd" make one profile, "abcd".
Blob IccChunk(int number, int count, const Blob& data) {
  return Segment(kApp2, "ICC_PROFILE" + Zeros(1) + U8(number) + U8(count) + data);
}

std::string NamesEx(const Tree& tree) {
  const Value names = EmptyValue();
  Must(tree.Parser().GetChildNamesEx(u"/", names.Get()));
  return Describe(*names);
}

/// The low bytes of the header's markers, each APPn with the first letter of its payload.
std::string Outline(std::string_view jpeg) {
  std::string outline;
  for (const SegmentView& segment : HeaderSegments(jpeg)) {
    outline += "0123456789ABCDEF"[segment.marker >> 4 & 15];
    outline += "0123456789ABCDEF"[segment.marker & 15];
    // Comments, 0xFFFE, lie above kApp0 too, so one that holds "b" becomes "FEb"; tables and frame
    // headers lie below and get no letter. An empty payload adds none either.
    if (segment.marker >= kApp0) outline += segment.payload.substr(0, 1);
    outline += ' ';
  }
  return outline;
}

Document NewJpeg() {
  Ref<CuxRootBlockParse_i> root;
  Must(New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory)->CreateNew(kFormatJpeg, root.Put()));
  return {root, nullptr};
}

TEST(JpegPaths, ListsSegmentsImagesAndTrailer) {
  // The APP1 segments come in the order XMP, Exif, unknown: "Exif!?" lacks the two zero bytes that
  // end the Exif signature. 0xFFF0 has no name and is listed by its number, 65520.
  const Blob segments = JfifSegment() + RatingXmp() + AcmeExif() + Segment(kApp1, "Exif!?") +
                        IccChunk(1, 2, "ab") + IccChunk(2, 2, "cd") + Segment(0xFFF0, "ext");
  const Document file(MultiPictureJpeg(segments, {{kMpVga, SmallJpeg()}}) + SampleTrailer());
  EXPECT_EQ(file.Names("/"), std::string("[0]soi [0]app0 app1 app2 [0]{uint=65520} ") + kTables +
                                 " vgaimage optionaldata");
  EXPECT_EQ(NamesEx(file),
            "Text[[0]soi,[0]app0,[0]app1,[1]app1,[2]app1,[0]app2,[1]app2,[0]{uint=65520},[2]app2,"
            "[0]dqt,[0]sof,[0]dht,[1]dht,[0]sos,[0]eoi,vgaimage,optionaldata]");
  EXPECT_EQ(file.Names("/app1"), "xmp tiff [0]unknown");
  EXPECT_EQ(file.Names("/[1]app1"), "tiff");
  EXPECT_EQ(file.Names("/app2"), "icc mpf");
  EXPECT_EQ(file.Names("/dqt"), "ParseResultNotImplemented");
  EXPECT_EQ(file.Names("/vgaimage"), "ParseResultNotImplemented");
  EXPECT_EQ(file.Names("/fullhdimage"), "ParseResultNotFound");
  EXPECT_EQ(file.GetBytes("/[1]app2"), IccChunk(2, 2, "cd").substr(4));
  EXPECT_EQ(file.GetBytes("/[2]app2").substr(0, 3), "MPF");
  EXPECT_EQ(file.Flags(), "");
}

TEST(JpegPaths, ResolvesTheFirstElement) {
  // Four APP1 segments stand at indexes 0 to 3: XMP, Exif, "A" and "B". /[2]app1 counts them all
  // and finds "A", 65, while /app1/[1]unknown counts only the unrecognised ones and finds "B", 66.
  const Document file(SmallJpeg(RatingXmp() + AcmeExif() + Segment(kApp1, "A") +
                                Segment(kApp1, "B") + Segment(0xFFE5, "C") + Segment(0xFFFE, "")));
  const struct {
    const char* path;
    const char* value;
    const char* exists;
  } cases[] = {
      {kJpegMake, "Text Acme", "true"},
      {"/$(IFD)/{uint=271}", "Text Acme", "true"},
      {"/app1/xmp/xmp:Rating", "Text 3", "true"},
      {"/sof/width", "Short 128", "true"},
      {"/app1/[1]unknown", "Undefined[66]", "true"},
      {"/[2]app1", "Undefined[65]", "true"},
      {"/app5/unknown", "Undefined[67]", "true"},
      {"/com", "Undefined[]", "true"},
      {"/soi", "ParseResultNotImplemented", "true"},
      {"/", "Object", "true"},
      {"/app5/exif", "ParseResultNotFound", "false"},
      {"/app5/unknown/exif", "ParseResultNotFound", "false"},
      {"/[4]app1", "ParseResultNotFound", "false"},
      {"/app1/[1]ifd", "ParseResultNotFound", "false"},
      {"/app2/icc", "ParseResultNotFound", "false"},
      {"/optionaldata", "ParseResultNotFound", "false"},
      {"/vgaimage", "ParseResultNotFound", "false"},
      {"/dqt[0]", "ParseResultOutOfRange", "false"},
      {"/[1]app1/xmp", "ParseResultOutOfRange", "ParseResultOutOfRange"},
      {"/app2/[1]icc", "ParseResultOutOfRange", "ParseResultOutOfRange"},
  };
  for (const auto& [path, value, exists] : cases) {
    EXPECT_EQ(file.Get(path), value) << path;
    EXPECT_EQ(file.Exists(path), exists) << path;
  }
}

TEST(JpegPaths, TheScanEndsAtTheFirstEndMarker) {
  // With these sizes the marker stands in front of, across and behind the edge of a search chunk.
  for (const std::size_t size : {65526, 65527, 65528, 65529, 65530}) {
    const Blob header = SmallJpeg().substr(0, SmallJpeg().size() - 18);
    // The scan is 2 + (size - 3) + 1 = size bytes long. FF00 is a stuffed byte and no marker, and
    // the last FF stands right in front of FFD9, so the search meets FF FF D9 and must leave the
    // first FF to the scan.
    const Blob scan = Hex("FF00") + Pattern(size - 3) + Hex("FF");
    const Document file(header + scan + Hex("FFD9") + "more" + Hex("FFD9"));
    EXPECT_TRUE(file.GetBytes("/sos") == header.substr(header.size() - 8) + scan) << size;
  }
  EXPECT_EQ(Document(Hex("FFD8") + JfifSegment() + Hex("FFD9 FFFE 0002")).Names("/"),
            "[0]soi [0]app0 [0]eoi");
}

TEST(JpegPaths, RefusedSegmentsStayOpaqueButABadFrameHeaderFailsTheOpen) {
  // The signature is right but no TIFF header follows, so this segment becomes /app1/unknown and
  // the Make is found in the next Exif segment. Likewise, a second chunk numbered 1 of 1 stays out
  // of the profile.
  const Blob broken = Segment(kApp1, "Exif" + Zeros(2) + "no TIFF header");
  const Document file(
      SmallJpeg(broken + AcmeExif() + IccChunk(1, 1, "ab") + IccChunk(1, 1, "again")));
  EXPECT_EQ(file.Get(kJpegMake), "Text Acme");
  EXPECT_EQ(file.GetBytes("/app1/unknown"), broken.substr(4));
  EXPECT_EQ(file.Names("/app2"), "icc [0]unknown");

  // The frame header announces two components but has bytes for one. Unlike a bad application
  // segment, that makes the open fail.
  EXPECT_EQ(Document::TryOpen(SmallJpeg(Segment(0xFFC1, Hex("08 0008 0008 02 011100")))),
            ParseResultBadData);
}

TEST(JpegPaths, AFileThatIsReadAheadShowsWhatAStreamShows) {
  const TempFolder folder;
  // The header ends in front of, across and behind the head that the file's stream keeps.
  for (const std::size_t padding : {100, 23000, 24530, 24560, 30000}) {
    const Blob jpeg = SmallJpeg(Segment(0xFFE5, Pattern(padding)) + AcmeExif() + JfifSegment());
    const Document in_memory(jpeg);
    const Document by_path = Document::ByPath(folder.Add("padded.jpg", jpeg));
    EXPECT_EQ(by_path.Names("/"), in_memory.Names("/")) << padding;
    EXPECT_EQ(by_path.Get(kJpegMake), "Text Acme") << padding;
    EXPECT_EQ(by_path.Get("/sof/width"), in_memory.Get("/sof/width")) << padding;
  }
}

TEST(JpegPaths, ReadingATagLeavesTheOtherSegmentsUnread) {
  // The Exif comes first, with two segments of about 60000 bytes and a scan of a million behind
  // it. Reading any of these whole would break the limit of 16384 bytes.
  FaultyStream stream(SmallJpeg(
      AcmeExif() + XmpSegment(RichXmpPacket(60000)) + IccChunk(1, 1, Pattern(60000)), 1000000));
  EXPECT_EQ(Document(Ref<CuxStream_i>(&stream)).Get(kJpegMake), "Text Acme");
  EXPECT_LT(stream.bytes_read, 16384U);
}

TEST(JpegPaths, PlacesNewSegments) {
  const Value data = Bytes8("x");
  const Document file(SmallJpeg(JfifSegment() + Segment(0xFFE5, "five")));
  Must(file.Set("/app1/xmp/xmp:Rating", Text("1")));
  Must(file.Set("/app1/unknown", data));
  Must(file.Set(kJpegMake, Text("Acme")));
  Must(file.Set("/app7", data));
  Must(file.Set("/app2/icc", Bytes8("profile")));
  Must(file.Set("/com", Bytes8("")));
  // The file has one DQT segment, [0], so [1] is the next free index and appends, whereas [2]
  // would leave a gap.
  EXPECT_EQ(file.Set("/[2]dqt", data), ParseResultOutOfRange);
  Must(file.Set("/[1]dqt", data));
  // The order is not that of the edits: XMP was set first, yet the Exif stands in front of it and
  // the unknown segment behind. The APPn segments are placed by number around those already there,
  // and the comment goes behind the tables.
  EXPECT_EQ(Outline(file.SavedCopy()), "E0J E1E E1h E1x E2I E5f E7x DB DB C0 C4 C4 FE ");
}

TEST(JpegPaths, ANewSegmentTakesThePlaceOnlyOfARemovedOne) {
  const Blob jpeg = SmallJpeg(Segment(0xFFFE, "a") + Segment(0xFFE5, "-") + Segment(0xFFFE, "b"));
  const Document file(jpeg);
  Must(file.Remove("/[0]com"));
  EXPECT_EQ(file.GetBytes("/[0]com"), "b");
  // After the removal "b" is [0]com, so the new [1]com has to follow it; in the freed place in
  // front it would become [0]com itself.
  Must(file.Set("/[1]com", Bytes8("c")));
  EXPECT_EQ(Outline(file.SavedCopy()), "E5- FEb FEc DB C0 C4 C4 ");

  const Document other(jpeg);
  Must(other.Remove("/[1]com"));
  // Here the removed segment had the very index that is set, so "d" takes its place behind APP5
  // and not one right after "a".
  Must(other.Set("/[1]com", Bytes8("d")));
  EXPECT_EQ(Outline(other.SavedCopy()), "FEa E5- FEd DB C0 C4 C4 ");
}

TEST(JpegPaths, RefusedEditsChangeNothing) {
  const Document file(SmallJpeg(JfifSegment() + AcmeExif()));
  const Value data = Bytes8("data");
  // The file has one APP0 and one APP1, an Exif. So an XMP payload for /app1 is refused as a bad
  // format, and /[2]app1 skips the free index 1. An empty value for /soi is accepted but must
  // change nothing.
  const struct {
    const char* path;
    Value value;
    Result result;
  } cases[] = {
      {"/", data, ParseResultNotImplemented},
      {"/sof", data, ParseResultNotImplemented},
      {"/soi", Short(1), ParseResultBadValueType},
      {"/soi", EmptyValue(), ResultOk},
      {"/dqt", Short(1), ParseResultBadValueType},
      {"/dqt/exif", data, ParseResultNotFound},
      {"/app0", Text("JFIF"), ParseResultBadValueType},
      {"/app0", Bytes8("JFIF" + Zeros(2)), ParseResultBadFormat},
      {"/app1", data, ParseResultBadFormat},
      {"/app1", Bytes8(RatingXmp().substr(4)), ParseResultBadFormat},
      {"/[2]app1", Bytes8(RatingXmp().substr(4)), ParseResultOutOfRange},
      {"/app2/exif", data, ParseResultBadValueType},
      {"/ifd", data, ParseResultNotFound},
      {"/{uint=0xFFD0}", data, ParseResultNotFound},
      {"/[1]optionaldata", Bytes8(SampleTrailer()), ParseResultOutOfRange},
      {"/vgaimage", Short(1), ParseResultBadValueType},
      {"@[2:1],/app1/xmp/xmp:Rating", Text("1"), ParseResultNotCreated},
      {"@[2:1],/optionaldata/{uint=3}", data, ParseResultNotCreated},
      {"@[2:1],/vgaimage", data, ParseResultNotCreated},
  };
  for (const auto& [path, value, result] : cases) {
    EXPECT_EQ(file.Set(path, value), result) << path;
    EXPECT_EQ(file.Flags(), "") << path;
  }
  EXPECT_EQ(file.Remove("/app1"), ParseResultNotImplemented);
  EXPECT_EQ(file.Remove("/com"), ParseResultNotFound);
  EXPECT_EQ(file.SavedCopy(), file.Content());
}

TEST(JpegPaths, NoNewSegmentHidesOneThatCannotBeAddressed) {
  // A directory that claims more entries than the segment holds; lenient readers take those there.
  const Document damaged(SmallJpeg(Patched(AcmeExif(), 18, Le16(300))));
  EXPECT_EQ(damaged.Set(kJpegMake, Text("Other")), ParseResultUnsupportedContent);
  EXPECT_EQ(damaged.Set("/[1]app1", Bytes8(AcmeExif().substr(4))), ParseResultUnsupportedContent);
  EXPECT_EQ(damaged.Flags(), "");
  // With the damaged segment gone there is nothing left to hide, and the edit refused above
  // succeeds.
  Must(damaged.Remove("/app1/unknown"));
  EXPECT_EQ(damaged.Set(kJpegMake, Text("Other")), ResultOk);
  EXPECT_EQ(Document(SmallJpeg(ExifSegment("no TIFF header"))).Set(kJpegMake, Text("Other")),
            ResultOk);
  // Nor does a second Exif go in front of a good one.
  const Document good(SmallJpeg(AcmeExif() + RatingXmp()));
  EXPECT_EQ(good.Set("/[2]app1", Bytes8(AcmeExif().substr(4))), ParseResultUnsupportedContent);
  EXPECT_EQ(good.Flags(), "");

  // A zero byte stands where a marker is due, so the frame header, scan and end marker behind it
  // cannot be edited. The Make can be, because its new Exif segment goes in front of the stray
  // byte.
  const Document stray(SmallJpeg(JfifSegment() + Zeros(1)));
  EXPECT_EQ(stray.Set("/eoi", EmptyValue()), ParseResultUnsupportedContent);
  EXPECT_EQ(stray.Set("/sos", Bytes8("scan")), ParseResultUnsupportedContent);
  EXPECT_EQ(stray.Set("/sof/width", Short(8)), ParseResultUnsupportedContent);
  EXPECT_EQ(stray.Flags(), "");
  EXPECT_EQ(stray.Set(kJpegMake, Text("Other")), ResultOk);

  // Now an Exif and an XMP segment lie behind the stray byte. New ones in front would hide them
  // from other readers, so both edits are refused.
  const Document hidden(SmallJpeg(JfifSegment() + Zeros(1) + AcmeExif() + XmpSegment("<a/>")));
  EXPECT_EQ(hidden.Set(kJpegMake, Text("Other")), ParseResultUnsupportedContent);
  EXPECT_EQ(hidden.Set("/$(XMP)/xmp:Label", Text("Red")), ParseResultUnsupportedContent);
  EXPECT_EQ(hidden.Flags(), "");
}

TEST(JpegPaths, AnExifSegmentEndsWithItsPayload) {
  // The TIFF data follows in the file but lies outside the segment's payload, so a parser that
  // read past the end would find a Make here.
  const Document file(Hex("FFD8") + ExifSegment("") + BuildTiff({Ifd().Ascii(0x010F, "Acme")}));
  EXPECT_EQ(file.Names("/app1"), "[0]unknown");
}

TEST(JpegPaths, ReplacingAFirstSegmentKeepsThoseThatBelongToIt) {
  const Document file(SmallJpeg(IccChunk(1, 2, "ab") + IccChunk(2, 2, "cd")));
  // A first chunk that still says 1 of 2 keeps chunk 2, giving "xyz" + "cd". One that says 1 of 1
  // has no use for it, and the old chunk must go instead of staying behind as unknown.
  Must(file.Set("/app2", Bytes8(IccChunk(1, 2, "xyz").substr(4))));
  EXPECT_EQ(file.SavedAndReopened().GetBytes("/app2/icc"), "xyzcd");
  Must(file.Set("/app2", Bytes8(IccChunk(1, 1, "all").substr(4))));
  EXPECT_EQ(file.SavedAndReopened().Names("/app2"), "icc");

  // 100000 bytes exceed the 65533 that one segment can hold, so the packet is spread over several.
  // Writing the first segment's own value back must not part it from the rest.
  const Blob label(100000, 'x');
  Must(file.Set("/app1/xmp/xmp:Label", Text(label)));
  Must(file.Set("/app1", file.GetValue("/app1")));
  EXPECT_TRUE(file.SavedAndReopened().Get("/app1/xmp/xmp:Label") == "Text " + label);
}

TEST(JpegPaths, AWholeSegmentFollowsItsSignature) {
  const Document donor(SampleJpeg());
  const Document file(SmallJpeg(JfifSegment() + AcmeExif()));
  Must(file.Set("/app1", donor.GetValue("/[0]app1")));
  Must(file.Set("/[1]app1", donor.GetValue("/[1]app1")));
  const Value jfif = file.GetValue("/app0");
  Must(file.Set("/app0", Bytes8("other")));
  EXPECT_EQ(file.Exists("/app0/version"), "false");
  EXPECT_EQ(Outline(file.SavedCopy()), "E0o E1E E1h DB C0 C4 C4 ");
  Must(file.Set("/app0", jfif));

  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.Get("/app0/x-resolution"), "Short 72");
  EXPECT_EQ(saved.Get(kJpegMake), "Text Zelno");
  EXPECT_EQ(saved.Get("/app1/xmp/xmp:Rating"), "Text 3");
}

TEST(JpegPaths, TheWholeFileReadsAsAnIndependentCopy) {
  const Document file(SmallJpeg(AcmeExif() + Segment(0xFFFE, "a") + Segment(0xFFFE, "b")) +
                      SampleTrailer());
  Must(file.Remove("/[0]com"));
  Must(file.Set(kJpegMake, Text("Other")));
  // The copy includes edits not yet saved, the removed comment and the new Make, but later edits
  // of the file do not reach it.
  const Tree copy = file.GetTree("/");
  Must(file.Set(kJpegMake, Text("Third")));
  EXPECT_EQ(copy.Get(kJpegMake), "Text Other");
  EXPECT_EQ(copy.GetBytes("/com"), "b");
  EXPECT_EQ(copy.GetBytes("/optionaldata/{uint=3}"), "ABCDE");
  EXPECT_EQ(copy.Flags(), "modified resized");
}

TEST(JpegKind, FollowsMakeMakerNoteAndInteropIndex) {
  const auto camera = [](const char* make, int code, int flags, const char* index) {
    // The first number of each array equals its size in bytes, 10 x 2 = 20 and 4 x 2 = 8. The code
    // is the last of the ten, the flags the last of the four; negative flags leave tag 0x11 out.
    Ifd note = Ifd().Shorts(1, {20, 0, 0, 0, 0, 0, 0, 0, 0, code});
    if (flags >= 0) note.Shorts(0x11, {8, 0, 0, flags});
    Ifd ifd = Ifd().Sub(kExifTag, Ifd().MakerNote(note).Sub(kInteropTag, Ifd().Ascii(1, index)));
    return SmallJpeg(ExifOf(make ? ifd.Ascii(0x010F, make) : ifd));
  };
  // For the Zelno makes the note can outrank the index: code 2 gives 0x204 in spite of "THM",
  // where Acme gets 0x207. With code 0 the flags decide, 0x205 for 1 and 0x206 for 0x4000.
  const std::pair<Blob, std::uint32_t> cases[] = {
      {SmallJpeg(), 0x202},
      {SmallJpeg(AcmeExif()), 0x202},
      {camera("Acme", 2, -1, "R98"), 0x203},
      {camera("Acme", 2, -1, "THM"), 0x207},
      {camera(nullptr, 2, -1, "THM"), 0x205},
      {camera("Zelno Inc.", 2, 0x4000, "THM"), 0x204},
      {camera("Zelno", 1, 0x4000, "R98"), 0x203},
      {camera("Zelno", 1, -1, "THM"), 0x205},
      {camera("Zelno", 0, 1, "R98"), 0x205},
      {camera("Zelno", 0, 0x4000, "R98"), 0x206},
      {camera("Zelno", 9, -1, "R98"), 0x206},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(Document(entry.first).Root().GetFileKind(), entry.second) << &entry - cases;
  }

  const Document file(camera("Zelno", 2, -1, "THM"));
  Must(file.Set(kJpegMake, Text("Acme")));
  EXPECT_EQ(file.Root().GetFileKind(), 0x207U);
  EXPECT_EQ(Document(SampleJpeg()).Root().GetModelId(), 0x80000001U);
  EXPECT_EQ(file.Root().GetDetectedFileType(), kDetectedJpeg);
  Must(file.Remove("/$(EXIF)/interop/{ushort=1}"));
  // A Short is accepted in place of the text but does not count as "THM", so the kind goes from
  // 0x207 to 0x203.
  EXPECT_EQ(file.Set("/$(EXIF)/interop/{ushort=1}", Short(1)), ResultOk);
  EXPECT_EQ(file.Root().GetFileKind(), 0x203U);

  // The kind follows the Exif as a whole.
  const auto exif_of = [&](int code) {
    return Bytes8(HeaderSegments(camera("Zelno", code, -1, "R98"))[0].payload);
  };
  Must(file.Set("/app1", exif_of(9)));
  EXPECT_EQ(file.Root().GetFileKind(), 0x206U);
  Must(file.Remove("/app1/tiff"));
  EXPECT_EQ(file.Root().GetFileKind(), 0x202U);
  Must(file.Set("/app1", exif_of(2)));
  EXPECT_EQ(file.Root().GetFileKind(), 0x204U);
}

TEST(JpegRoot, ANewFileIsItsTwoMarkers) {
  const Document file = NewJpeg();
  EXPECT_EQ(file.Save(), ParseResultNullArgument);
  EXPECT_EQ(file.SavedCopy(), Hex("FFD8 FFD9"));
  Must(file.Set(kJpegMake, Text("Acme")));
  EXPECT_EQ(Document(file.SavedCopy()).Names("/"), "[0]soi app1 [0]eoi");
}

TEST(JpegRoot, OpenedAgainItTakesTheNewLength) {
  const auto root = New<HostedRoot>(ClassId::JPEGParser);
  // One root opens both files and the second is longer, so a length kept from the first would show
  // in the written bytes.
  for (const Blob& jpeg : {SmallJpeg(), SmallJpeg({}, 500)}) {
    Must(root->Open(MemoryStream(jpeg).Get(), 0));
    EXPECT_EQ(Tree(root).Written(), jpeg);
  }
}

TEST(JpegRoot, AnEmbeddedOneStaysWithinItsLength) {
  const Blob jpeg = SmallJpeg(AcmeExif());
  const Ref<CuxStream_i> host = MemoryStream("head" + jpeg + SampleTrailer());
  const auto root = New<HostedRoot>(ClassId::JPEGParser);
  const auto open = [&](std::size_t length) {
    return As<CuxBaseJpegParsePrivate_i>(root)->OpenEmbedded(
        host.Get(), static_cast<std::uint32_t>(length), 1, nullptr);
  };
  Must(host->SetPosition(4));
  // Refused are a length of 1, one that cuts off the last byte and one that reaches beyond the
  // host. The position is set once before the loop, so a refused open must leave it at 4 for the
  // next.
  for (const std::size_t length : {std::size_t{1}, jpeg.size() - 1, std::size_t{100000}}) {
    EXPECT_EQ(open(length), ParseResultBadFormat) << length;
  }
  ASSERT_EQ(open(jpeg.size()), ResultOk);
  const Tree tree(root);
  EXPECT_EQ(tree.Exists("/optionaldata"), "false");
  EXPECT_EQ(tree.Written(), jpeg);

  // The host moves it, and then edits it where it has come to lie.
  Must(tree.Set(kJpegMake, Text("A longer name")));
  EXPECT_EQ(root->Save(nullptr), ParseResultUnsupportedLayout);
  const Ref<CuxStream_i> moved = MemoryStream("a new head");
  Must(moved->Seek(0, kSeekEnd));
  Must(root->WriteAt(moved.Get(), 2));
  Must(moved->Write("tail", 4, nullptr));
  // Rebase has to come before the edit in place: from here on the JPEG lives in the moved stream,
  // and its offsets count from the base 2, not from byte 10 where it starts. Both names have 13
  // characters, so the second fits where the first lies.
  Must(root->Rebase(moved.Get(), 2));
  Must(tree.Set(kJpegMake, Text("Another name!")));
  Must(root->WriteInPlace(moved.Get()));

  const Blob content = ContentOf(*moved);
  std::uint32_t offset = 0;
  bool found = false;
  Must(root->GetOffsetOfText(Wide(kJpegMake).c_str(), &offset, &found));
  EXPECT_EQ(content.substr(2 + offset, 13), "Another name!");
  EXPECT_EQ("a new head" + tree.Written() + "tail", content);
}

}  // namespace
}  // namespace cux::test
