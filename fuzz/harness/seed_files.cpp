/*
 * Builds the fixed starting files of each format from the support builders. The helpers at the top
 * make single blocks, such as image resources, extended XMP or localized metadata, and the seed
 * functions combine them into whole files. Much of the content is written out byte by byte, so
 * lengths, counts and offsets inside it must be kept in agreement by hand when something changes.
 */
#include "harness/seed_files.h"

#include "support/bitmap_builder.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/xmp_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

namespace cux::fuzz {
namespace {

using namespace test;

constexpr std::uint16_t kComment = 0xFFFE;

constexpr std::uint16_t kMakeTag = 0x010F;
constexpr std::uint16_t kXmpTag = 0x02BC;
constexpr std::uint16_t kIptcTag = 0x83BB;
constexpr std::uint16_t kResourcesTag = 0x8649;
constexpr std::uint16_t kHeapTag = 0x9219;

// The signatures in front of segment data include their closing zero, which a string_view of a
// literal leaves out.
Blob Terminated(std::string_view text) { return Blob(text) + '\0'; }

Blob SmallPacket() { return XmpPacketOf("<xmp:Rating>3</xmp:Rating>", {}, 40); }

/// A character set, a version, two keywords, and a caption with an extended length.
Blob Datasets() {
  // Each dataset is the marker 1C, a record number, a dataset number and a two-byte length. In the
  // caption's 8004 the high bit says that the low bits count the bytes of the real length: 4 bytes
  // follow, holding 5 for "Coast".
  return Hex("1C015A 0003 1B2547  1C0200 0002 0004  1C0219 0001 61  1C0219 0001 62") +
         Hex("1C0278 8004 00000005") + "Coast";
}

Blob ImageResources() {
  const auto resource = [](std::uint16_t id, const Blob& name, const Blob& data) {
    // Data of odd length gets one zero behind it, which the size does not count: "xyz" is stored
    // with size 3 and takes 4 bytes. The name must come padded to an even length already, as 3 +
    // "abc" and the two zeros of an empty name do.
    return "8BIM" + Be16(id) + name + Be32(data.size()) + data + Zeros(data.size() % 2);
  };
  return resource(1000, U8(3) + "abc", "xyz") + resource(1028, Zeros(2), Datasets()) +
         resource(1061, Zeros(2), Pattern(16));
}

Blob ResourceSegment(const Blob& part) {
  return Segment(kApp13, Terminated("Photoshop 3.0") + part);
}

Blob ProfileSegments() {
  const Blob signature = Terminated("ICC_PROFILE");
  // The two bytes are the chunk's number, counted from 1, and the number of chunks, so the profile
  // reads "abcd" once joined.
  return Segment(kApp2, signature + Hex("01 02") + "ab") +
         Segment(kApp2, signature + Hex("02 02") + "cd");
}

/// A contents list of a storage and a stream, and that stream's data.
Blob FlashpixSegments() {
  const Blob signature = Terminated("FPXR") + U8(0);
  // In the list, the size FFFFFFFF marks the storage "A", which is why a 16-byte class identifier
  // follows it alone. The stream "B" declares 4 bytes. The second segment refers to it as entry 1,
  // counted from 0, and supplies "data" from offset 0.
  return Segment(kApp2, signature + Hex("01 0002 FFFFFFFF 00 4100 0000") + Pattern(16) +
                            Hex("00000004 00 4200 0000")) +
         Segment(kApp2, signature + Hex("02 0001 00000000") + "data");
}

/// The extension holds `elements`, and the standard packet `standard` beside its announcement.
Blob ExtendedXmpSegments(std::string_view elements = "<xmp:Label>Far</xmp:Label>",
                         std::string_view standard = "<xmp:Rating>3</xmp:Rating>") {
  // The same 32 characters stand in the standard packet and in each chunk; they are what ties the
  // pieces together.
  const Blob guid(32, 'A');
  const Blob extension = XmpPacketOf(elements);
  const auto chunk = [&](std::size_t offset, std::size_t size) {
    // Each chunk states the length of the whole extension and its own offset, not its own length.
    return Segment(kApp1, Terminated("http://ns.adobe.com/xmp/extension/") + guid +
                              Be32(extension.size()) + Be32(offset) +
                              extension.substr(offset, size));
  };
  const Blob note = "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='";
  // The extension is cut at byte 100. It must be at least that long, as substr throws for a start
  // beyond the end.
  return XmpSegment(XmpPacketOf(standard, note + guid + "'")) + chunk(0, 100) +
         chunk(100, Blob::npos);
}

Ifd WithHeap(Ifd ifd, Endian order) {
  return ifd.Ascii(kMakeTag, "Zelno")
      .Data(kHeapTag, HeapContainerHeader(order) + SamplePropertyHeap(order));
}

Ifd WithBlocks(Ifd ifd) {
  return ifd.Data(kXmpTag, SmallPacket(), kByteField)
      .Data(kIptcTag, Datasets())
      .Data(kResourcesTag, ImageResources(), kByteField);
}

/// An entry of every field type, and one of a type that does not exist.
Ifd EveryType() {
  Ifd ifd;
  // The type serves as the tag too, so entry 5 has type 5.
  for (std::uint16_t type = 1; type <= 12; ++type) ifd.Values(type, type, {1, 2, 3, 4});
  // Tag 21 packs two strings into one field, and the lone byte E9 in the second is not valid
  // UTF-8.
  return ifd.Data(20, "ab", 99).Data(21, Terminated("one") + Terminated("caf\xE9"), kAsciiField);
}

Blob CameraExif(Endian order, const Ifd& first = {}) {
  return ExifSegment(BuildTiff({WithCameraTags(first), Ifd().Thumbnail(SmallJpeg())}, order));
}

Ifd WithNote(const Ifd::NoteForm& form) {
  return GrayImage().Ascii(kMakeTag, "Zelno").Sub(kExifTag, Ifd().MakerNote(OwnNote(), form));
}

/// Items with locales that are given by code and by index into the two tables.
Blob LocalizedMeta() {
  // One list of two countries, DE and AT. The language list below has the same form, with each
  // language packed as three letters of five bits: 10B5 is 4, 5, 21, or "deu", and 15C7 is "eng".
  const Blob countries = FullBox("ctry", 0, 0, Be32(1) + Be16(2) + "DEAT");
  const Blob languages = FullBox("lang", 0, 0, Be32(1) + Be16(2) + Hex("10B5 15C7"));
  // The second value points at list 1 of both tables, while the third names its locale directly:
  // 0x4445 is the letters DE and 0x10B5 is "deu".
  const Blob title = DataBox(1, "Coast") + DataBox(2, Hex("0041 00FC"), 1, 1) +
                     DataBox(3, Hex("93FA"), 0x4445, 0x10B5) + FullBox("name", 0, 0, "main") +
                     FullBox("itif", 0, 0, Be32(7));
  // The same rating as a big-endian integer 5, as a float whose bits 3F800000 mean 1.0, and as
  // data without a type. The last two give only a country or only a language.
  const Blob rating =
      DataBox(21, Be16(5)) + DataBox(23, Be32(0x3F800000), 1) + DataBox(0, "ab", 0, 1);
  // An item's number is the position of its key counted from 1, so the order of the keys and the
  // numbers of the items must change together.
  return MetaBox(FullBox("mhdr", 0, 0, Be32(8)) + KeysBox({"title", "rating"}) +
                 Box("ilst", ItemBox(1, title) + ItemBox(2, rating)) + countries + languages +
                 FreeBox(64));
}

/// So many items that they are looked up through an index.
Blob LongMeta() {
  constexpr std::uint32_t kItemCount = 34;
  std::vector<Blob> keys(kItemCount, "key");
  // The two distinct names sit at the ends, as items 1 and 34; the 32 keys between share one name,
  // so a search by name also meets duplicates.
  keys.front() = "rating";
  keys.back() = "title";
  Blob items;
  for (std::uint32_t key = 1; key <= kItemCount; ++key) items += ItemBox(key, DataBox(1, "a"));
  return MetaBox(KeysBox(keys) + Box("ilst", items) + FreeBox(64));
}

}  // namespace

std::vector<Blob> JpegSeeds() {
  // One file below cuts this block at byte 40 into two segments. The first resource takes 18 bytes
  // and the second has a header of 12, so the cut falls 10 bytes into the datasets, and a reader
  // must join the segments to read them.
  const Blob resources = ImageResources();
  const std::vector<MpImage> images = {{kMpVga, SmallJpeg()}, {kMpDisparity, SmallJpeg(), "gap"}};
  // After the version and the density come the thumbnail's width and height, 1 by 1, which call
  // for just the three colour bytes 102030.
  const Blob jfif_with_thumbnail =
      Segment(kApp0, Terminated("JFIF") + Hex("0102 01 0048 0048 01 01 102030"));
  return {
      MultiPictureJpeg(
          CameraExif(Endian::Little) + XmpSegment(SmallPacket()) + ResourceSegment(resources),
          images) +
          SampleTrailer(),
      SmallJpeg(),
      SmallJpeg(CameraExif(Endian::Big, WithBlocks({}))) + Trailer(TrailerRecord(3, "ABC")),
      SmallJpeg(ExifSegment(BuildTiff({WithHeap({}, Endian::Little)}))),
      SmallJpeg(jfif_with_thumbnail + ProfileSegments() + FlashpixSegments() +
                Segment(kComment, "hi")),
      SmallJpeg(ResourceSegment(resources.substr(0, 40)) + ResourceSegment(resources.substr(40))),
      SmallJpeg(XmpSegment(RichXmpPacket(40))),
      SmallJpeg(ExtendedXmpSegments()) + "junk",
      // Aliases in one packet, and what they stand for in the other.
      SmallJpeg(ExtendedXmpSegments(
          "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"
          "<xmp:Author rdf:parseType='Resource'><t:A>a</t:A></xmp:Author>",
          "<xmp:Title>Alias</xmp:Title><dc:creator><rdf:Seq><rdf:li>B</rdf:li></rdf:Seq>"
          "</dc:creator><t:S rdf:parseType='Resource'><xmp:Title>Field</xmp:Title></t:S>")),
      MultiPictureJpeg(JfifSegment(), {{kMpVga, SmallJpeg()}, {kMpFullHd, SmallJpeg()}},
                       Endian::Big),
  };
}

std::vector<Blob> TiffSeeds() {
  const Ifd tiled = EveryType().Tiles({Pattern(16), Pattern(9)});
  return {
      BuildTiff({WithBlocks(WithCameraTags(GrayImage())), GrayImage(2)}) + SampleTrailer(),
      BuildTiff({WithCameraTags(GrayImage())}, Endian::Big),
      BuildTiff({tiled, Ifd().Strips({"ab", "c"}, kShortField), Ifd().Thumbnail(SmallJpeg())},
                Endian::Big, {.images_last = true, .reversed = true}),
      BuildTiff({WithHeap(GrayImage(), Endian::Big)}, Endian::Big),
      BuildTiff({WithNote({.footer = false})}),
      BuildTiff({WithNote({.order = Endian::Big, .moved_by = 20})}),
      BuildTiff({WithBlocks(EveryType())}),
  };
}

std::vector<Blob> Zr2Seeds() {
  return {
      SampleZr2() + SampleTrailer(), SampleZr2(false),
      BuildTiff({WithBlocks(GrayImage())}, Endian::Little, {.lead = "ZR" + Hex("0200 00000000")})};
}

std::vector<Blob> TiffRawSeeds() {
  // The last file has an empty image.
  return {SampleTiffRaw(SmallJpeg()) + SampleTrailer(), SampleTiffRaw(SmallJpeg(JfifSegment())),
          SampleTiffRaw({})};
}

std::vector<Blob> ZrwSeeds() {
  return {SampleZrw(20), BuildZrw(SamplePropertyHeap(), Endian::Little, 20)};
}

std::vector<Blob> Zr3Seeds() {
  const Blob tiff = BuildTiff({Ifd().Ascii(kMakeTag, "Zelno")});
  const Blob metadata = Box("ZMT1", tiff) + Box("ZMT3", BuildTiff({OwnNote()})) +
                        Zr3Thumbnail(SmallJpeg(ExifSegment(tiff))) + FreeBox(128);
  // Both records together form a single sample, whose total size goes into the table below.
  const Blob sample = TimedRecord(1, Pattern(12)) + TimedRecord(3, Pattern(8));
  // The offset fits the last file, where "mdat" comes straight after the file type and its
  // contents start 8 bytes later, behind the box header. As "moov" comes last, its size does not
  // shift the sample.
  const Blob tables = SampleToChunkBox({{1, 1}}) +
                      CommonSampleSizeBox(static_cast<std::uint32_t>(sample.size()), 1) +
                      ChunkOffsetBox({Zr3FileType().size() + 8});
  return {
      SampleZr3({.xmp_padding = 100, .metadata_slack = 64}),
      Zr3FileType() + Box("moov", Zr3MetadataBox(metadata)) + Box("mdat", "media"),
      Zr3FileType() + Zr3XmpBox(Zr3Packet(100)) + FreeBox(32) +
          Zr3PreviewsBox({Zr3Preview(1, SmallJpeg())}),
      Zr3FileType() + LargeBox("mdat", "media") + Box("moov", Zr3Track("vide", tables)),
      Zr3FileType() + Box("mdat", sample) + Box("moov", Zr3Track("meta", tables)),
  };
}

std::vector<Blob> MovSeeds() {
  const Blob hosted = ThumbnailBox(MovieThumbnail(16), 64) + Box("XMP_", SmallPacket());
  return {SampleMov(),
          BuildMovie(MovieBrand::Mov, MakerUserData(hosted + FreeBox(256)), {.with_track = false}),
          BuildMovie(MovieBrand::Mov, MakerUserData({}) + LocalizedMeta(), {.with_track = false}),
          MovieFileType(MovieBrand::Mov) + Box("moov", LocalizedMeta()) + FreeBox(300) +
              LargeBox("mdat", "media"),
          BuildMovie(MovieBrand::Mov, LongMeta())};
}

std::vector<Blob> Mp4Seeds() {
  const Blob texts = TextBox("auth", "Me") + TextBox("cprt", Hex("FEFF 0041 00")) + RatingBox(3) +
                     LocationBox("Here") + FreeBox(100);
  const Blob hosted = ThumbnailBox(MovieThumbnail(16), 64) + Box("XMP_", SmallPacket());
  return {SampleMp4(),
          BuildMovie(MovieBrand::Mp4, MakerUuid(hosted + FreeBox(256)), {.with_track = false}),
          MovieFileType(MovieBrand::Mp4) + Box("moov", MakerUuid({}) + Box("udta", texts)) +
              FreeBox(300) + Box("mdat", "media")};
}

std::vector<Blob> BitmapSeeds() {
  // One bit per pixel needs two colours: 6 bytes of palette with the core header, which uses three
  // bytes each, and 8 with the info header, which uses four. A row of 4 pixels fills one byte and
  // is padded to 4.
  return {RichBitmap(), BitmapFile(BitmapCoreHeader(4, 1, 1), Pattern(6), Pattern(4)),
          BitmapFile(BitmapInfoHeader(4, 1, 1), Pattern(8), Pattern(4))};
}

}  // namespace cux::fuzz
