/*
 * Assembles a ZR3 file out of nested boxes, with offsets that really point at its parts. SampleZr3
 * makes the boxes that follow the movie box, measures the movie box with empty Places, fills in
 * the Places and builds the movie box again. Movie hands them to Metadata, which lists the parts,
 * and to Tracks, which derives its chunk offsets from them. This works only while each offset has
 * a fixed width and both passes get the same slack.
 */
#include "support/zr3_builder.h"

#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

using Numbers = std::initializer_list<std::uint64_t>;

// Each number takes `size` bytes, high byte first: Each(2, {1, 0x100}) gives 00 01 01 00.
Blob Each(std::size_t size, Numbers numbers) {
  Blob bytes;
  for (const std::uint64_t number : numbers) bytes += Number(number, size, Endian::Big);
  return bytes;
}

Blob Shorts(Numbers numbers) { return Each(2, numbers); }
Blob Longs(Numbers numbers) { return Each(4, numbers); }

// What the text leaves free stays zero, so "there" in 6 bytes ends with one NUL.
Blob Padded(std::string_view text, std::size_t size) { return Patched(Zeros(size), 0, text); }

// 0xFFFE is the JPEG comment marker; the text tells the thumbnail from the preview.
Blob CommentedJpeg(std::string_view comment) { return SmallJpeg(Segment(0xFFFE, comment)); }

// The first two columns are 16.16 fixed point, where 1.0 is 0x10000, and the last is 2.30, where
// it is 0x40000000.
Blob UnitMatrix() { return Longs({0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000}); }

/// Where the parts of the file lie that others point to.
struct Places {
  // Offsets count from the start of the file, and sizes cover whole boxes with their headers.
  std::uint64_t xmp = 0;
  std::uint64_t previews = 0;
  std::uint64_t mdat = 0;
  std::uint64_t xmp_size = 0;
  std::uint64_t previews_size = 0;
  std::uint64_t mdat_size = 0;

  // The 'mdat' header has 16 bytes: a 32-bit size, the type and a 64-bit size.
  std::uint64_t Media() const { return mdat + 16; }
};

// Each box holds a TIFF structure with a header of its own. ZMT2 alone is big-endian, so the byte
// order found in one box does not hold for the next.
Blob TiffBoxes() {
  const Ifd first = Ifd().Ascii(0x010F, "Zelno").Ascii(0x0110, "Zelno R1").Shorts(0x0112, {1});
  const Ifd exif = Ifd().Shorts(0x8827, {200}).Ascii(0x9003, "2024:05:06 07:08:09");
  const Ifd note = Ifd().Ascii(6, "Zelno R1 body").Longs(0x10, {0x421});
  const Ifd gps = Ifd().Ascii(1, "N").Ascii(0x12, "SECRET-DATUM");
  return Box("ZMT1", BuildTiff({first, Ifd().Ascii(0x010E, "second")})) +
         Box("ZMT2", BuildTiff({exif}, Endian::Big)) + Box("ZMT3", BuildTiff({note})) +
         Box("ZMT4", BuildTiff({gps})) + Box("ZMTA", BuildTiff({Ifd().Shorts(0x0112, {6})}));
}

Blob Metadata(const Places& places, std::size_t slack) {
  const Blob contents =
      FullBox("ZCDT", 0, 0, Longs({16, 0, 1})) + FullBox("ZCDT", 0, 0, Longs({17, 1, 2}));
  // A count of 3, then for each part its index and an 8-byte offset and size. That is 64 bytes
  // whatever the places are.
  const Blob offsets = Longs({3, 1}) + Each(8, {places.xmp, places.xmp_size}) + Be32(2) +
                       Each(8, {places.previews, places.previews_size}) + Be32(3) +
                       Each(8, {places.mdat, places.mdat_size});
  // "take1234" fills its 8 bytes without a NUL, and the lone 0xE9 makes the last text invalid as
  // UTF-8.
  const Blob clip = Padded("scene", 16) + "take1234" + Padded("shot\xE9", 16) + Be16(7) + U8(2);
  // The number in ZLMI equals the one under maker-note tag 0x10 in TiffBoxes; change both
  // together.
  return Zr3MetadataBox(Box("ZLCV", Padded("ZelnoZR3_001", 30)) +
                        FullBox("ZCTP", 0, 0, Longs({1, 2}) + contents) + Box("ZTBO", offsets) +
                        FreeBox(slack) + TiffBoxes() + Box("ZLMI", Be32(0x421)) +
                        Box("ZLFB", Be32(1) + Blob(16, 1) + Blob(16, 2) + Blob(16, 3)) +
                        Box("ZLOK", Be32(1)) + Box("ZLCM", clip + Zeros(5)) +
                        Box("ZLID", "universal..." + Hex("13") + "insTIMEdatZcomextid") +
                        Box("udta", Box("urat", Zeros(8))) + Zr3Thumbnail(CommentedJpeg("thumb")) +
                        Box("skip", "kept"));
}

Blob RawSampleEntry() {
  // The length 5 leaves out the three zeros that pad the text to a multiple of four.
  const Blob user_info = Be32(5) + "hello" + Zeros(3);
  // The leading 48 is the size of this whole block: 8 + 24 + 4 + 12 bytes of user info.
  const Blob extension =
      Longs({48, 0xC0000001}) + Longs({1, 2, 3, 4, 5, 6}) + Hex("0E 000000") + user_info;
  const Blob compressed = Shorts({0xFF00, 48, 0x100, 0}) + Longs({6000, 4000, 3000, 2000}) +
                          Hex("0E 32 13 BF") + Longs({112, 0x80000000}) +
                          Hex("01010000 02010000 02020000") + extension;
  // The numbers 1 to 16 are all different, so an area read from the wrong place shows.
  const Blob areas = Shorts({6000, 4000, 1, 2, 1, 0}) + Shorts({1, 2, 3, 4, 5, 6, 7, 8}) +
                     Shorts({9, 10, 11, 12, 13, 14, 15, 16});
  // The three ZPI1 payloads differ in length: 13, 12 and 8 bytes.
  const Blob headers = Box("ZMP1", compressed) +
                       Box("UMP1", Shorts({1, 0}) + Longs({60, 40}) + Hex("0C 4A 02 80 AB")) +
                       Box("ZPI1", Hex("0001 00 28 0004 8000 12345678 CD")) +
                       Box("ZPI1", Hex("0001 01 10 0000 0000 70000000")) +
                       Box("ZPI1", Hex("0001 02 10 0000 0000")) + Box("JPEG", Shorts({2, 0})) +
                       FullBox("ZDI1", 0, 0, FullBox("IAD1", 0, 0, areas));
  // A standard visual sample entry has 78 bytes before its child boxes. Here the shorts 3 and 1
  // follow those, so the boxes begin at byte 82 of the payload.
  return Box("ZRAW", Zeros(6) + Be16(1) + Zeros(16) + Shorts({6000, 4000}) +
                         Longs({0x480000, 0x480000, 0}) + Be16(1) + Padded("Raw codec", 32) +
                         Shorts({24, 0xFFFF, 3, 1}) + headers);
}

Blob SoundSampleEntries() {
  const Blob head = Zeros(6) + Be16(1);
  // The rate is 16.16 fixed point. The literal is unsigned because 48000 << 16 exceeds a signed
  // 32-bit int.
  const Blob sound = Be16(0) + "vend" + Shorts({2, 16, 0, 0}) + Be32(48000U << 16);
  // Version 0 entries end after the rate, while the version 1 entry has four more longs. The time
  // code entry runs at 30000/1001 frames a second. Tracks passes the count of these entries by
  // hand.
  return Box("twos", head + Be16(0) + sound) +
         Box("twos", head + Be16(1) + sound + Longs({1, 2, 4, 3})) +
         Box("in24", head + Be16(0) + sound) +
         Box("tmcd", head + Longs({0, 2, 30000, 1001}) + Hex("FE 00"));
}

Blob Descriptions(std::uint32_t count, const Blob& entries) {
  return FullBox("stsd", 0, 0, Be32(count) + entries);
}

// A single run, in which every sample lasts one tick.
Blob Durations(std::uint32_t samples) { return FullBox("stts", 0, 0, Longs({1, samples, 1})); }

Blob Track(std::uint32_t id, std::string_view handler, const Blob& extra, const Blob& media_header,
           std::string_view tables) {
  // 0xFFFE is layer -2 as a signed short, and 0x100 is full volume in 8.8 fixed point.
  const Blob header = Longs({10, 11, id, 0, 6, 0, 0}) + Shorts({0xFFFE, 0, 0x100, 0}) +
                      UnitMatrix() + Longs({6000U << 16, 4000U << 16});
  // Flag bit 0 says that the media is in this same file. The first entry has it and no location,
  // the second has it and a location all the same, and the third has a name and a location.
  const Blob references = FullBox("url ", 0, 1) + FullBox("url ", 0, 3, Padded("there", 6)) +
                          FullBox("urn ", 0, 0, Padded("name", 5) + Padded("place", 6));
  // 0x15C7 packs the language as three 5-bit letters counted from 1 for 'a': 5, 14, 7 is "eng".
  const Blob media =
      FullBox("mdhd", 0, 0, Longs({10, 11, 1, 6}) + Shorts({0x15C7, 0})) +
      FullBox("hdlr", 0, 0, Zeros(4).append(handler) + Zeros(12) + Padded("Handler", 8)) +
      Box("minf", media_header + Box("dinf", FullBox("dref", 0, 0, Be32(3) + references)) +
                      Box("stbl", tables));
  return Box("trak", FullBox("tkhd", 0, 7, header) + extra + Box("mdia", media));
}

Blob Tracks(std::uint64_t media) {
  const Blob edits = Box("edts", FullBox("elst", 0, 0, Longs({1, 6, 0, 0x10000})));
  // Version 1 of the edit list has 8-byte durations and media times, unlike the list above.
  const Blob wide_edits =
      Box("edts", FullBox("elst", 1, 0, Be32(1) + Each(8, {3, 0}) + Be32(0x10000)));
  // Two records: type 1 with 16 bytes and type 3 with 24. They must agree with the TimedRecords in
  // SampleZr3, and their sum with the sample size 40 below.
  const Blob metadata_entry = Box("ZTMD", Zeros(6) + Be16(1) + Longs({2, 1, 16, 3, 24}));
  // Chunks 1 and 2 hold two samples each, and 3 and 4 one each, which makes six. Chunk 2 thus has
  // the samples of 30 and 40 bytes at media + 100. The video ends at media + 360, before the sound
  // at 380 to 392 and the timed metadata at 400.
  return Track(1, "vide", edits + Box("\xA9xyz", "odd"),
               FullBox("vmhd", 0, 1, Shorts({0, 1, 2, 3})),
               Descriptions(1, RawSampleEntry()) + Durations(6) +
                   SampleToChunkBox({{1, 2}, {3, 1}}) + SampleSizeBox({10, 20, 30, 40, 50, 60}) +
                   ChunkOffsetBox({media, media + 100, media + 200, media + 300})) +
         Track(2, "soun", wide_edits, FullBox("smhd", 0, 0, Shorts({0xFF00, 0})),
               Descriptions(4, SoundSampleEntries()) + Durations(3) + SampleToChunkBox({{1, 3}}) +
                   CommonSampleSizeBox(4, 3) + ChunkOffsetBox({media + 380})) +
         Track(3, "meta", Box("tref", Box("cdsc", Longs({1, 2}))), FullBox("nmhd", 0, 0),
               Descriptions(1, metadata_entry) + Durations(1) + SampleToChunkBox({{1, 1}}) +
                   SampleSizeBox({40}) + ChunkOffsetBox({media + 400}));
}

Blob Movie(const Places& places, std::size_t slack) {
  // Version 1 has 8-byte times, and the first one does not fit in 32 bits. The closing 4 is the
  // next free track id.
  const Blob header = Each(8, {0x100000000, 11}) + Be32(1) + Be64(6) + Be32(0x10000) + Be16(0x100) +
                      Zeros(10) + UnitMatrix() + Zeros(24) + Be32(4);
  return Box("moov",
             Metadata(places, slack) + FullBox("mvhd", 1, 0, header) + Tracks(places.Media()));
}

}  // namespace

Blob Zr3FileType() { return Box("ftyp", "zrx " + Be32(1) + "zrx isom"); }

Blob Zr3MetadataBox(std::string_view boxes) {
  return UuidBox("85C0B687820F11E08111F4CE462B6A48", boxes);
}

Blob Zr3XmpBox(std::string_view packet) {
  return UuidBox("BE7ACFCB97A942E89C71999491E3AFAC", packet);
}

Blob Zr3PreviewsBox(const std::vector<Blob>& previews) {
  Blob payload = Longs({0, previews.size()});
  for (const Blob& preview : previews) payload += preview;
  return UuidBox("EAF42B5E1C984B88B9FBB7DC406E4D16", payload);
}

// Four bytes stand between the length and the image here, whereas in Zr3Preview the image follows
// its length directly.
Blob Zr3Thumbnail(std::string_view jpeg) {
  return FullBox("THMB", 0, 0,
                 (Shorts({128, 8}) + Be32(jpeg.size()) + Shorts({1, 0})).append(jpeg));
}

Blob Zr3Preview(std::uint16_t data_type, std::string_view image) {
  return FullBox("PRVW", 0, 0, (Shorts({data_type, 128, 8, 1}) + Be32(image.size())).append(image));
}

Blob Zr3Packet(std::size_t padding) {
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/>"
         "</rdf:RDF></x:xmpmeta>" +
         Blob(padding, ' ') + "<?xpacket end='w'?>";
}

// Chunks count from 1, and a run lasts until the next one's first chunk or the end of the chunks.
// The closing 1 selects the first sample description.
Blob SampleToChunkBox(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  Blob table = Be32(runs.size());
  for (const auto& [first_chunk, samples] : runs) table += Longs({first_chunk, samples, 1});
  return FullBox("stsc", 0, 0, table);
}

// The leading 0 says that the samples have sizes of their own, listed after the count.
Blob SampleSizeBox(const std::vector<std::uint32_t>& sizes) {
  Blob table = Longs({0, sizes.size()});
  for (const std::uint32_t size : sizes) table += Be32(size);
  return FullBox("stsz", 0, 0, table);
}

// `size` must not be 0, which would announce a table that is not there.
Blob CommonSampleSizeBox(std::uint32_t size, std::uint32_t count) {
  return FullBox("stsz", 0, 0, Longs({size, count}));
}

// Always 'co64', so the box keeps its size however large the offsets are.
Blob ChunkOffsetBox(const std::vector<std::uint64_t>& offsets) {
  Blob table = Be32(offsets.size());
  for (const std::uint64_t offset : offsets) table += Be64(offset);
  return FullBox("co64", 0, 0, table);
}

// Without a media header, 'minf' holds just 'dinf' and 'stbl'.
Blob Zr3Track(std::string_view handler, std::string_view tables) {
  return Track(1, handler, {}, {}, tables);
}

// Little-endian, unlike the boxes around it, and the size includes these 8 bytes: a payload of 8
// gives 16.
Blob TimedRecord(std::uint32_t type, std::string_view payload) {
  return (Le32(8 + payload.size()) + Le32(type)).append(payload);
}

Blob SampleZr3(const Zr3Options& options) {
  const Blob xmp = Zr3XmpBox(Zr3Packet(options.xmp_padding));
  const Blob previews =
      Zr3PreviewsBox({Zr3Preview(1, CommentedJpeg("preview")), Zr3Preview(0, "pixels")});
  const Blob others = UuidBox("210F1687914911E4811100242131FCE4", "app") +
                      UuidBox("5766B829BB6A47C5BCFB8B9F2260D06D", Box("ZLOK", Be32(9))) +
                      UuidBox("000102030405060708090A0B0C0D0E0F", "other") + FreeBox(64);
  // The 40 bytes after the pattern are the third track's only sample.
  const Blob media = Pattern(400) + TimedRecord(1, Pattern(8, 2)) + TimedRecord(3, Pattern(16, 3));

  // No size depends on a place, so a first pass without places measures the movie box.
  Places places;
  // These sums follow the order in which the parts are joined below; a box that is moved or added
  // there must be counted here too.
  places.xmp = Zr3FileType().size() + Movie(places, options.metadata_slack).size();
  places.xmp_size = xmp.size();
  places.previews = places.xmp + xmp.size();
  places.previews_size = previews.size();
  places.mdat = places.previews + previews.size() + others.size();
  places.mdat_size = 16 + media.size() + options.missing_media;

  // The 64-bit size at byte 8 of 'mdat' is overwritten to include the missing bytes. The junk is
  // then left out, so that what the caller appends continues the media data.
  return Zr3FileType() + Movie(places, options.metadata_slack) + xmp + previews + others +
         Patched(LargeBox("mdat", media), 8, Be64(places.mdat_size)) +
         (options.missing_media == 0 ? "end" : "");
}

}  // namespace cux::test
