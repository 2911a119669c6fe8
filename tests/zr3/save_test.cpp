/*
 * Checks editing and saving of ZR3 files, which are built from nested boxes that host TIFF, JPEG
 * and XMP data. The tests set or remove values by path, save, and compare the stored bytes or a
 * reopened file with what is expected. Metadata may grow into its slack and XMP into its packet,
 * while media data must stay where offsets point to it; a file without offsets may be laid out
 * anew. The last tests put faults, short writes, a truncated source and a very large file under
 * the same save path.
 */
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/zr3_builder.h"

namespace cux::test {
namespace {

const std::string kMaker = "/moov/ZelnoMetadata";
const std::string kMake = "/$(IFD)/{ushort=0x010F}";
const std::string kArtist = "/$(IFD)/{ushort=0x013B}";
const std::string kCopyright = "/$(IFD)/{ushort=0x8298}";
const std::string kIso = "/$(EXIF)/{ushort=0x8827}";
const std::string kRating = "/$(XMP)/xmp:Rating";
const std::string kPreview = "/PreviewImages/PRVW";
const std::string kCompressor = "/moov/trak/mdia/minf/stbl/stsd/ZRAW/Compressorname";

Value Letters(std::size_t count) { return Text(std::string(count, 'x')); }

/// The payload of the first box of a type.
Blob PayloadOf(const Blob& file, std::string_view type) {
  // The first match of the four letters is taken for the type field, so the type must be present
  // and must not turn up earlier in other data. The 32-bit size stands four bytes before it and
  // counts the 8-byte header, which is taken off.
  const std::size_t box = file.find(type) - 4;
  return file.substr(box + 8, NumberAt(file, box, 4, Endian::Big) - 8);
}

/// The file without the contents of the maker's metadata box, which is its first 'uuid' box.
Blob OutsideMetadata(Blob file) {
  // The size and type of the box stay in, so a comparison also catches a box that changed its
  // length.
  return file.erase(file.find("uuid") + 4, PayloadOf(file, "uuid").size());
}

TEST(Zr3Hosted, ValuesAreReachedThroughTheMacros) {
  const Document file(SampleZr3());
  EXPECT_EQ(file.Get(kMake), "Text Zelno");
  EXPECT_EQ(file.Get("/$(MODELNAME)"), "Text Zelno R1");
  EXPECT_EQ(file.Get(kMaker + "/ZMT1/TiffData/[1]ifd/{ushort=0x010E}"), "Text second");
  EXPECT_EQ(file.Get(kIso), "Short 200");
  EXPECT_EQ(file.Get("/$(MAKERNOTE)/{ushort=6}"), "Text Zelno R1 body");
  EXPECT_EQ(file.Get("/$(GPS)/{ushort=1}"), "Text N");
  EXPECT_EQ(file.Get(kMaker + "/ZMTA/TiffData/ifd/{ushort=0x0112}"), "Short 6");
  EXPECT_EQ(file.Get(kRating), "Text 3");
  EXPECT_EQ(file.GetBytes("/$(THM)/com"), "thumb");
  EXPECT_EQ(file.GetBytes(kPreview + "/PreviewImageData/com"), "preview");

  EXPECT_EQ(file.Names(kMaker + "/ZMT2/TiffData"), "[0]ifd");
  EXPECT_EQ(file.GetTree("/$(EXIF)").Get("/{ushort=0x8827}"), "Short 200");
  EXPECT_EQ(file.Exists(kIso), "true");
  EXPECT_EQ(file.Exists(kArtist), "false");
  EXPECT_EQ(file.Get(kMaker + "/ZMT1/TiffData[1]/ifd"), "ParseResultNotFound");
}

TEST(Zr3Hosted, TheDataItselfCannotBeRemoved) {
  const Document file(SampleZr3());
  for (const std::string& path : {kMaker + "/ZMT4/TiffData", kPreview + "/PreviewImageData",
                                  std::string("/$(THM)"), std::string("/$(XMP)")}) {
    EXPECT_EQ(file.Remove(path), ParseResultNotImplemented) << path;
  }
  EXPECT_EQ(file.Flags(), "");
}

TEST(Zr3Hosted, EmbeddedDataTakesNoTrailer) {
  const Document file(SampleZr3());
  for (const std::string& path : {kMaker + "/ZMT1/TiffData", kPreview + "/PreviewImageData"}) {
    EXPECT_EQ(file.Set(path + "/optionaldata/{uint=3}", Bytes8("ab")), ParseResultNotImplemented);
  }
  EXPECT_EQ(file.Flags(), "");
}

TEST(Zr3Hosted, AnEmptyThumbnailTakesNoRoom) {
  const Blob tiff = Box("ZMT1", BuildTiff({Ifd().Ascii(0x010F, "Zelno")}));
  const Document file(Zr3FileType() +
                      Box("moov", Zr3MetadataBox(Zr3Thumbnail({}) + tiff + FreeBox(64))) +
                      Box("mdat", Pattern(1000)));
  EXPECT_EQ(file.Get("/$(THM)"), "Empty");
  EXPECT_EQ(file.Set(kArtist, Letters(20)), ResultOk);
}

TEST(Zr3Save, WithoutEditsEveryByteStays) {
  // Serialised anew, the packet without padding would not fit.
  for (const Blob& bytes : {SampleZr3(), SampleZr3({.xmp_padding = 0})}) {
    FaultyStream source(bytes);
    // The extra parentheses matter: without them the line would declare a function with a
    // parameter named source. The stream is declared first and so outlives the document that reads
    // from it.
    const Document file((Ref<CuxStream_i>(&source)));
    Must(file.Root().LoadAll());
    EXPECT_EQ(file.Get(kRating), "Text 3");
    EXPECT_EQ(file.Flags(), "");
    EXPECT_EQ(file.SavedCopy(), bytes);
    EXPECT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(source.writes, 0U);
  }
}

TEST(Zr3Save, ASameSizeEditWritesOnlyItsBytes) {
  const Blob bytes = SampleZr3();
  FaultyStream source(bytes);
  const Document file((Ref<CuxStream_i>(&source)));
  Must(file.Set(kIso, Short(201)));
  EXPECT_EQ(file.Flags(), "modified");
  EXPECT_EQ(file.Root().Save(&source), ResultOk);
  // 200 is 0xC8 and 201 is 0xC9, so the two files differ in the low byte of the value alone.
  EXPECT_EQ(CountDifferences(source.content, bytes), 1U);
  EXPECT_LE(source.bytes_written, 12U);
  EXPECT_EQ(file.Get(kIso), "Short 201");
  // Saving through a stream that is handed in leaves the edits marked as pending, even when that
  // stream is the source itself.
  EXPECT_EQ(file.Flags(), "modified");
}

TEST(Zr3Save, ABoxWhoseFieldsCannotBeReadIsCarriedAsItIs) {
  // The thumbnail's length runs past its box.
  const Blob sound = SampleZr3();
  // The type takes four bytes, so +12 is offset 8 within the payload. The fields of this box then
  // fail to parse, but edits in other boxes must still be saved around it.
  const Blob bytes = Patched(sound, sound.find("THMB") + 12, Be32(100000));
  const Blob thumbnail = PayloadOf(bytes, "THMB");
  const Document file(bytes);
  EXPECT_EQ(file.Get(kMaker + "/THMB/{uint=0}"), "ParseResultBadFormat");
  Must(file.Set(kIso, Short(201)));
  Must(file.Set(kRating, Text("4")));
  Must(file.Set(kArtist, Letters(100)));
  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.Get(kIso), "Short 201");
  EXPECT_EQ(saved.Get(kRating), "Text 4");
  EXPECT_EQ(saved.Get(kArtist), Describe(*Letters(100)));
  EXPECT_EQ(PayloadOf(file.Content(), "THMB"), thumbnail);
  EXPECT_EQ(file.Content().size(), bytes.size());
}

TEST(Zr3Save, ATargetIsWrittenAtItsPositionAndLeavesTheSource) {
  // One edit that keeps the layout and one that lays the file out anew.
  const Blob anew =
      Zr3FileType() + Zr3PreviewsBox({Zr3Preview(1, SmallJpeg(Segment(0xFFFE, "c")))});
  const std::tuple<Blob, std::string, Value> cases[] = {
      {SampleZr3(), kArtist, Letters(100)},
      {anew, kPreview + "/PreviewImageData/com", Bytes8(Pattern(100))}};
  for (const auto& [bytes, path, value] : cases) {
    const Document file(bytes);
    Must(file.Set(path, value));
    const Blob saved = file.SavedCopy();
    const Blob after(10, 't');
    for (const bool save : {true, false}) {
      // The target has four bytes before the write position and ten behind the room for the file.
      // Both groups must survive, and the position must be back at 4 afterwards.
      const auto target = MemoryStream("head" + Blob(saved.size(), 't') + after);
      Must(target->SetPosition(4));
      EXPECT_EQ(save ? file.Root().Save(target.Get()) : file.Root().WriteTo(target.Get()),
                ResultOk);
      EXPECT_EQ(ContentOf(*target), "head" + saved + after);
      std::uint64_t position = 0;
      Must(target->GetPosition(&position));
      EXPECT_EQ(position, 4U);
    }
    // A longer target that is written from its start is cut to the length of the saved file,
    // unlike the one written from position 4.
    const auto longer = MemoryStream(saved + after);
    Must(file.Root().Save(longer.Get()));
    EXPECT_EQ(ContentOf(*longer), saved);
    EXPECT_EQ(file.Content(), bytes);

    EXPECT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Content(), saved);
  }
}

TEST(Zr3Save, MetadataGrowsIntoItsSlackAndNoFurther) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  EXPECT_EQ(file.Set(kCopyright, Letters(400)), ParseResultTooLarge);
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Set(kArtist, Letters(150)), ResultOk);
  EXPECT_EQ(file.Set("/$(GPS)/{ushort=2}", Letters(150)), ParseResultTooLarge);
  EXPECT_EQ(file.Set(kCopyright, Letters(150)), ParseResultTooLarge);
  EXPECT_EQ(file.Exists(kCopyright), "false");

  const Document reopened = file.SavedAndReopened();
  for (const Document* saved : {&file, &reopened}) {
    EXPECT_EQ(saved->Get(kArtist), Describe(*Letters(150)));
    EXPECT_EQ(saved->Get(kIso), "Short 200");
    EXPECT_EQ(saved->GetBytes(kMaker + "/udta/urat/Unknown"), Zeros(8));
    EXPECT_TRUE(saved->Names(kMaker).ends_with("THMB skip free"));
  }
  EXPECT_EQ(OutsideMetadata(file.Content()), OutsideMetadata(bytes));
  // An independent reader has to agree: tag 315 is 0x013B, and 150 letters with their closing zero
  // count 151.
  EXPECT_NE(
      RunTool("tiffdump in", PayloadOf(file.Content(), "ZMT1")).find("Artist (315) ASCII (2) 151"),
      Blob::npos);

  // The saved file is measured anew, and a removal makes room.
  EXPECT_EQ(file.Set(kCopyright, Letters(150)), ParseResultTooLarge);
  Must(file.Remove(kArtist));
  EXPECT_EQ(file.Set("/$(GPS)/{ushort=2}", Letters(150)), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get("/$(GPS)/{ushort=2}"), Describe(*Letters(150)));
}

TEST(Zr3Save, EveryAcceptedLengthFitsExactly) {
  const Blob bytes = SampleZr3({.metadata_slack = 32});
  std::size_t accepted = 0;
  // Four letters and a closing zero are 5 bytes, the shortest text that no longer fits into the
  // 4-byte value field of a TIFF entry and needs room elsewhere. Each accepted length must then
  // save without moving anything outside the metadata box.
  for (std::size_t length = 4; length < 30; ++length) {
    const Document file(bytes);
    if (file.Set(kArtist, Letters(length)) == ParseResultTooLarge) continue;
    ++accepted;
    const Document saved = file.SavedAndReopened();
    EXPECT_EQ(saved.Get(kArtist), Describe(*Letters(length)));
    EXPECT_EQ(saved.GetBytes(kMaker + "/{uint=0x736B6970}"), "kept");
    EXPECT_EQ(OutsideMetadata(file.Content()), OutsideMetadata(bytes));
  }
  // Of 26 lengths, 11 to 19 must be accepted. This shows that the loop met both outcomes and did
  // not pass by skipping everything.
  EXPECT_GT(accepted, 10U);
  EXPECT_LT(accepted, 20U);
}

TEST(Zr3Save, RemovedGpsDataLeavesNoTrace) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  EXPECT_EQ(file.Remove("/$(GPS)"), ResultOk);
  EXPECT_EQ(file.Flags(), "modified removed");
  const Document saved = file.SavedAndReopened();
  // The removed values must be gone from the stored bytes too, not just unreachable. The box keeps
  // its size.
  EXPECT_EQ(file.Content().find("SECRET"), Blob::npos);
  EXPECT_EQ(PayloadOf(file.Content(), "ZMT4").size(), PayloadOf(bytes, "ZMT4").size());
  EXPECT_EQ(saved.Exists("/$(GPS)"), "false");
  EXPECT_EQ(saved.Set(kArtist, Letters(100)), ResultOk);
  EXPECT_EQ(saved.SavedAndReopened().Get(kArtist), Describe(*Letters(100)));
}

TEST(Zr3Save, XmpStaysWithinItsPacket) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  EXPECT_EQ(file.Set("/$(XMP)/xmp:Label", Letters(4096)), ParseResultTooLarge);
  EXPECT_EQ(file.Set("/$(XMP)/xmp:Label", Letters(1200)), ResultOk);
  // Two labels of 1200 letters make 2400, more than the 2048 bytes of padding in the packet.
  // Removing the first one gives its room to the second.
  EXPECT_EQ(file.Set("/$(XMP)/xmp:Nickname", Letters(1200)), ParseResultTooLarge);
  EXPECT_EQ(file.Remove("/$(XMP)/xmp:Label"), ResultOk);
  EXPECT_EQ(file.Set("/$(XMP)/xmp:Nickname", Letters(1200)), ResultOk);
  EXPECT_EQ(file.Set(kRating, Text("5")), ResultOk);

  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(saved.Get(kRating), "Text 5");
  EXPECT_EQ(saved.Exists("/$(XMP)/xmp:Label"), "false");
  const std::size_t start = bytes.find("<?xpacket");
  const Blob packet = file.Content().substr(start, Zr3Packet(2048).size());
  // The saved packet is put into the original bytes, so this holds only if nothing outside the
  // packet has changed.
  EXPECT_EQ(file.Content(), Patched(bytes, start, packet));
  EXPECT_EQ(RunTool("exempi -X -g xmp:Rating in", packet), "5\n");
}

// Only the removed property leaves a packet without padding, so it fits where it lay.
TEST(Zr3Save, ARemovalFitsAPacketWithoutPadding) {
  const Blob packet =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta "
      "xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "rdf:about='' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3' xmp:Label='a' xmp:Nickname='b'/>"
      "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const Blob bytes = Zr3FileType() + Zr3XmpBox(packet) + Box("moov");
  const Document file(bytes);
  Must(file.Remove(kRating));
  Must(file.Save());
  EXPECT_EQ(file.Content().size(), bytes.size());
  std::string label = kRating;
  label.replace(label.find("Rating"), 6, "Label");
  const Document again(file.Content());
  EXPECT_EQ(again.Get(kRating) + again.Get(label), "ParseResultNotFoundText a");
}

TEST(Zr3Save, ImagesAreWrittenWithTheirNewLengths) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  Must(file.Set("/$(THM)/com", Bytes8("a longer comment")));
  Must(file.Remove(kPreview + "/PreviewImageData/com"));
  const Document saved = file.SavedAndReopened();

  EXPECT_EQ(Box("THMB", PayloadOf(file.Content(), "THMB")),
            Zr3Thumbnail(SmallJpeg(Segment(0xFFFE, "a longer comment"))));
  EXPECT_EQ(Box("PRVW", PayloadOf(file.Content(), "PRVW")), Zr3Preview(1, SmallJpeg()));
  EXPECT_EQ(saved.GetBytes("/PreviewImages/[1]PRVW/PreviewImageData"), "pixels");
  const std::size_t media = bytes.find("mdat");
  // The same offset is used for both files, so the media data must be unchanged and also not
  // moved.
  EXPECT_EQ(file.Content().substr(media), bytes.substr(media));
}

TEST(Zr3Save, NeverMovesWhatOffsetsPointTo) {
  const Blob previews = Zr3PreviewsBox({Zr3Preview(1, SmallJpeg(Segment(0xFFFE, "c")))});
  const Blob only_offsets =
      Zr3FileType() + previews + Box("moov", Zr3MetadataBox(Box("ZTBO", Be32(0))));
  // A damaged size of the first box in 'moov' hides both the tracks and the offsets.
  const Blob sample = SampleZr3();
  const Blob hidden = Patched(sample, sample.find("uuid") - 4, Be32(0x7FFFFFFF));
  // The first growth would fit into the 'free' box of the sample's top level. It is refused up
  // front, as the save would refuse it.
  for (const Blob& bytes : {sample, only_offsets, hidden}) {
    for (const std::size_t size : {20, 2000}) {
      const Document file(bytes);
      // The stored comment has one byte, so both sizes make the preview grow. A refused edit must
      // leave nothing to save, and both saves below reproduce the file.
      EXPECT_EQ(file.Set(kPreview + "/PreviewImageData/com", Bytes8(Pattern(size))),
                ParseResultTooLarge);
      EXPECT_EQ(file.Flags(), "");
      const auto target = MemoryStream("target");
      EXPECT_EQ(file.Root().Save(target.Get()), ResultOk);
      EXPECT_EQ(ContentOf(*target), bytes);
      EXPECT_EQ(file.Save(), ResultOk);
      EXPECT_EQ(file.Content(), bytes);
    }
  }
}

TEST(Zr3Save, NeverMovesMediaDataThatAnotherBoxHasSwallowed) {
  const Blob preview = Zr3Preview(1, SmallJpeg(Segment(0xFFFE, "c")));
  // The second box claims 100 bytes but has 17, so it runs past the box around it. In both forms
  // the preview in front may not shrink, as that would move the media data. The removal itself is
  // accepted and the save is what refuses.
  for (const Blob& swallowed : {Box("mdat", "media"), Be32(100) + "mdat" + "its start"}) {
    const Blob bytes = Zr3FileType() + Zr3PreviewsBox({preview, swallowed});
    const Document file(bytes);
    Must(file.Remove(kPreview + "/PreviewImageData/com"));
    EXPECT_EQ(file.Save(), ParseResultTooLarge);
    EXPECT_EQ(file.Content(), bytes);
  }
}

TEST(Zr3Save, AFileWithoutOffsetsIsLaidOutAnew) {
  const auto previews = [](std::size_t comment) {
    return Zr3PreviewsBox({Zr3Preview(1, SmallJpeg(Segment(0xFFFE, Pattern(comment))))});
  };
  const auto entry = [](std::string_view name) {
    return Box("ZRAW", Patched(Zeros(82), 42, name));
  };
  const Blob bytes = Zr3FileType() + FreeBox(20) + previews(1) + entry("old name") +
                     LargeBox("mdat", "media") + Zeros(12);
  const Blob tail = entry("new") + Box("mdat", "media");

  // The spare room is 40 bytes: 20 of the 'free' box, 12 zeros at the end and 8 from the shorter
  // header of 'mdat'. A comment of 11 grows by 10 and leaves a 'free' box of 30. One of 38 grows
  // by 37 and leaves 3, too few for a box header, so zeros fill them. One of 100 grows by 99, so
  // the file gets longer.
  const std::tuple<std::size_t, Blob, std::string> cases[] = {
      {11, FreeBox(30), "modified"}, {38, Zeros(3), "modified"}, {100, "", "modified resized"}};
  for (const auto& [comment, slack, flags] : cases) {
    const Document file(bytes);
    Must(file.Set(kPreview + "/PreviewImageData/com", Bytes8(Pattern(comment))));
    Must(file.Set("/ZRAW/Compressorname", Text("new")));
    EXPECT_EQ(file.Flags(), flags);
    const Blob expected = Zr3FileType() + previews(comment) + tail + slack;
    EXPECT_EQ(file.SavedCopy(), expected);
    EXPECT_EQ(file.Save(), ResultOk);
    EXPECT_EQ(file.Content(), expected);
    EXPECT_EQ(file.Get("/ZRAW/Compressorname"), "Text new");
  }
}

TEST(Zr3Save, TheCompressorNameKeepsToItsField) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  EXPECT_EQ(file.Set(kCompressor, Letters(31)), ResultOk);
  EXPECT_EQ(file.Set(kCompressor, Text("abc")), ResultOk);
  // The limit is 31 bytes and not 31 letters: 30 letters and the two bytes of "é" make 32.
  EXPECT_EQ(file.Set(kCompressor, Text(std::string(30, 'x') + "é")), ParseResultTooLarge);
  EXPECT_EQ(file.Set(kCompressor, Long(1)), ResultNullArgument);
  // A pending name is not visible to Get until it has been saved.
  EXPECT_EQ(file.Get(kCompressor), "Text Raw codec");
  EXPECT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Get(kCompressor), "Text abc");
  EXPECT_EQ(file.Content(), Patched(bytes, bytes.find("Raw codec"), "abc" + Zeros(6)));

  // What is not UTF-8 is read in the ANSI code page.
  EXPECT_EQ(file.Set(kCompressor, Text("Cod\xC3\xA9")), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(kCompressor), "Text Cod\xC3\xA9");
  // The byte 0xE9 without its continuation bytes is not valid UTF-8. The zero behind it ends the
  // name, so the leftover "odec" is not read.
  const Blob ansi = Patched(bytes, bytes.find("Raw codec"), "Cod\xE9" + Zeros(1));
  EXPECT_EQ(Document(ansi).Get(kCompressor), "Text Cod\xC3\xA9");
}

TEST(Zr3Save, NestedMetadataBoxesDoNotMultiplyTheWork) {
  Blob boxes = Box("ZMT1", BuildTiff({Ifd().Shorts(0x0112, {1})}));
  std::string path = "/ZMT1/TiffData/ifd/{ushort=0x0112}";
  // The boxes are wrapped from the inside out and the path grows at its front to match. Work that
  // doubled at each level would come to 2^50 steps here, so the test would not finish.
  for (int i = 0; i < 50; ++i) {
    boxes = Zr3MetadataBox(boxes);
    path.insert(0, "/ZelnoMetadata");
  }
  const Document file(Zr3FileType() + boxes);
  EXPECT_EQ(file.Set(path, Short(8)), ResultOk);
  EXPECT_EQ(file.SavedAndReopened().Get(path), "Short 8");
}

/// Each step that fails is repeated once, as the fault has passed by then.
void EditAndSave(const Document& file, const FaultyStream& source) {
  const auto persist = [](auto&& step) { Must(Failed(step()) ? step() : ResultOk); };
  persist([&] { return file.Set(kArtist, Letters(100)); });
  persist([&] { return file.Set(kRating, Text("5")); });
  persist([&] { return file.Remove(kPreview + "/PreviewImageData/com"); });
  persist([&] { return file.Set(kCompressor, Text("abc")); });
  const Blob before = source.content;
  if (Succeeded(file.Save())) return;
  // A save that fails part way must leave the source as it was before, with the edits still
  // pending for the second try.
  EXPECT_EQ(source.content, before);
  Must(file.Save());
}

TEST(Zr3Save, AFailedReadOrWriteLosesNothing) {
  const Blob bytes = SampleZr3();
  FaultyStream sound(bytes);
  EditAndSave(Document(Ref<CuxStream_i>(&sound)), sound);

  // The run without faults gives the number of writes and reads. Each round then breaks one of
  // them, the writes first.
  for (std::uint64_t n = 0; n < sound.reads + sound.writes; ++n) {
    SCOPED_TRACE(n);
    FaultyStream source(bytes);
    const Document file((Ref<CuxStream_i>(&source)));
    if (n < sound.writes) {
      source.failing_write = n;
    } else {
      // Reads made while opening are already counted, so the fault is set from there on and hits
      // an edit or the save. The highest values may lie past the last read, and such a round
      // simply runs without a fault.
      source.failing_read = source.reads + n - sound.writes;
    }
    ASSERT_NO_THROW(EditAndSave(file, source));
    // Comparing inside ASSERT_TRUE keeps a failure from printing both files in full.
    ASSERT_TRUE(source.content == sound.content);
  }
}

TEST(Zr3Save, AWriteThatIsTakenInPartIsGivenTheRest) {
  FaultyStream source(SampleZr3());
  FaultyStream target;
  // Both streams take one byte per call, so a write that is not continued would lose the rest.
  source.max_write = target.max_write = 1;
  const Document file((Ref<CuxStream_i>(&source)));
  Must(file.Set(kCompressor, Text("abc")));
  ASSERT_EQ(file.Root().Save(&target), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(source.content, target.content);
  EXPECT_EQ(Document(source.content).Get(kCompressor), "Text abc");
}

TEST(Zr3Save, ASourceThatWasCutShortIsRefused) {
  FaultyStream source(SampleZr3());
  const Document file((Ref<CuxStream_i>(&source)));
  Must(file.Root().LoadAll());
  source.content.resize(100);
  // LoadAll does not copy plain boxes such as this one, so they are still read from the source. A
  // source that no longer holds them must make the save fail instead of giving a shorter file.
  EXPECT_EQ(file.Get("/moov/mvhd/Timescale"), "ParseResultBadData");
  EXPECT_EQ(file.Root().Save(MemoryStream().Get()), ParseResultFailed);
}

TEST(Zr3Save, TheMediaDataOfALargeFileIsNotTouched) {
  constexpr std::uint64_t kMedia = 5ULL << 30;
  const Blob head = SampleZr3({.missing_media = kMedia});
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("large.zr3", head);
  // The media data is added by extending the file, so 5 GiB need not be built in memory. The box
  // in the head already claims that length.
  std::filesystem::resize_file(path, head.size() + kMedia);
  {
    const Document file = Document::OnDisk(path);
    Must(file.Set(kArtist, Letters(100)));
    EXPECT_EQ(file.Save(), ResultOk);
  }
  // The inner scope has closed the document by now, so the file is measured and reopened in its
  // final state.
  EXPECT_EQ(std::filesystem::file_size(path), head.size() + kMedia);
  const Document saved = Document::OnDisk(path);
  EXPECT_EQ(saved.Get(kArtist), Describe(*Letters(100)));
  EXPECT_TRUE(saved.Names("/").ends_with("mdat"));
}

}  // namespace
}  // namespace cux::test
