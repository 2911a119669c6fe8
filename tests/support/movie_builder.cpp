/*
 * Assembles small playable movies and the metadata boxes that go into them, as nested blobs built
 * from the inside out. BuildMovie joins the file type, a 'moov' box with the caller's boxes and a
 * track, and the media data, whose frames come from SmallJpeg. The two sample functions fill that
 * frame with the same maker boxes, wrapped as 'udta' or 'uuid', plus metadata in the style of
 * their format.
 */
#include "support/movie_builder.h"

#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::test {
namespace {

constexpr std::uint32_t kFrameCount = 4;
constexpr std::uint32_t kFramesPerSecond = 25;
// These must match what SmallJpeg makes of a scan of 16 bytes: 16 blocks in one row, or 128 by 8
// pixels.
constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 8;
constexpr std::uint32_t kFixedOne = 0x10000;

Blob Frame(std::uint32_t index) { return SmallJpeg({}, 16, index + 1); }

Blob IdentityMatrix() {
  // Nine numbers in rows of three. The first two columns are 16.16 fixed point, but the last is
  // 2.30, so its 1 is 0x40000000.
  return Be32(kFixedOne) + Zeros(12) + Be32(kFixedOne) + Zeros(12) + Be32(0x40000000);
}

Blob Handler(std::string_view type) {
  return FullBox("hdlr", 0, 0, Zeros(4).append(type) + Zeros(13));
}

Blob MovieHeader() {
  // Time is counted in frames: a scale of 25 and a duration of 4 make 0.16 seconds. The final 2 is
  // the next free track number, as Track uses 1.
  return FullBox("mvhd", 0, 0,
                 Zeros(8) + Be32(kFramesPerSecond) + Be32(kFrameCount) + Be32(kFixedOne) +
                     Be16(0x100) + Zeros(10) + IdentityMatrix() + Zeros(24) + Be32(2));
}

/// All frames lie in one chunk.
Blob SampleTable(std::uint64_t chunk_offset) {
  const Blob description = Zeros(6) + Be16(1) + Zeros(16) + Be16(kWidth) + Be16(kHeight) +
                           Be32(72 * kFixedOne) + Be32(72 * kFixedOne) + Zeros(4) + Be16(1) +
                           Zeros(32) + Be16(24) + Be16(0xFFFF);
  Blob sizes;
  for (std::uint32_t i = 0; i < kFrameCount; ++i) sizes += Be32(Frame(i).size());
  // The tables describe four samples of one tick each, all in chunk 1. The 0 in 'stsz' says that
  // the sizes differ and are listed one by one. The chunk offset has a fixed width, which
  // BuildMovie relies on.
  return Box("stbl", FullBox("stsd", 0, 0, Be32(1) + Box("jpeg", description)) +
                         FullBox("stts", 0, 0, Be32(1) + Be32(kFrameCount) + Be32(1)) +
                         FullBox("stsc", 0, 0, Be32(1) + Be32(1) + Be32(kFrameCount) + Be32(1)) +
                         FullBox("stsz", 0, 0, Be32(0) + Be32(kFrameCount) + sizes) +
                         FullBox("stco", 0, 0, Be32(1) + Be32(chunk_offset)));
}

Blob Track(std::uint64_t chunk_offset) {
  const Blob header = Zeros(8) + Be32(1) + Zeros(4) + Be32(kFrameCount) + Zeros(16) +
                      IdentityMatrix() + Be32(kWidth * kFixedOne) + Be32(kHeight * kFixedOne);
  const Blob times = Zeros(8) + Be32(kFramesPerSecond) + Be32(kFrameCount) + Zeros(4);
  // Flag 1 on 'url ' means that the media lies in this same file, so no address follows.
  const Blob location = Box("dinf", FullBox("dref", 0, 0, Be32(1) + FullBox("url ", 0, 1)));
  const Blob information = FullBox("vmhd", 0, 1, Zeros(8)) + location + SampleTable(chunk_offset);
  return Box("trak", FullBox("tkhd", 0, 3, header) +
                         Box("mdia", FullBox("mdhd", 0, 0, times) + Handler("vide") +
                                         Box("minf", information)));
}

Blob MakerBoxes() {
  return ThumbnailBox(MovieThumbnail(), 512) + Box("ZLOP", Box("test", "ABC")) +
         Box("XMP_", MovieXmpPacket()) + Box("ZLFB", Be32(1) + Pattern(48)) +
         Box("ZLLG", Be32(1) + Be32(2)) + FreeBox(64);
}

}  // namespace

Blob MovieFileType(MovieBrand brand) {
  if (brand == MovieBrand::Mov) return Box("ftyp", "qt  " + Be32(0) + "qt  ZAEP");
  return Box("ftyp", "mp42" + Be32(0) + "mp42avc1ZAEP");
}

Blob BuildMovie(MovieBrand brand, std::string_view boxes, const MovieOptions& options) {
  Blob frames;
  for (std::uint32_t i = 0; i < kFrameCount; ++i) frames += Frame(i);
  // A 32-bit size of 1 announces a 64-bit size behind the type, which makes this header 16 bytes
  // long instead of 8.
  const Blob media_header = options.large_media_size != 0
                                ? Be32(1) + "mdat" + Be64(options.large_media_size)
                                : Be32(8 + frames.size()) + "mdat";
  const auto head = [&](std::uint64_t chunk_offset) {
    const Blob track = options.with_track ? Track(chunk_offset) : Blob();
    return MovieFileType(brand) + Box("moov", Blob(boxes) + MovieHeader() + track) + media_header;
  };
  // The frames begin where the head ends, yet the head contains that offset. Its length is the
  // same for any offset, so a head built with 0 gives the number for the real one.
  return head(head(0).size()) + frames;
}

Blob MakerUserData(std::string_view boxes) {
  return Box("udta", Box("ZLCV", "ZelnoAVC0004").append(boxes));
}

Blob MakerUuid(std::string_view boxes) {
  return UuidBox("101112131415161718191A1B1C1D1E1F", Box("ZLCV", "ZelnoMP4").append(boxes));
}

Blob ThumbnailBox(std::string_view jpeg, std::size_t spare) {
  return Box("ZLTH", Box("ZLDA", jpeg) + Zeros(spare));
}

Blob MovieThumbnail(std::size_t scan_size) {
  return SmallJpeg(ExifSegment(BuildTiff({WithCameraTags()})), scan_size);
}

Blob MovieXmpPacket(std::size_t size) {
  constexpr std::string_view kRating = "<xmp:Rating>3</xmp:Rating>";
  // The packet without padding is measured first, and the rest of `size` becomes padding. `size`
  // must not be less than the bare packet, as the subtraction is unsigned.
  return XmpPacketOf(kRating, {}, size - XmpPacketOf(kRating).size());
}

Blob TextBox(std::string_view type, std::string_view text) {
  return FullBox(type, 0, 0, Be16(kEnglish).append(text) + Zeros(1));
}

Blob RatingBox(std::uint8_t stars) { return FullBox("urat", 0, 0, Zeros(3) + U8(stars)); }

Blob LocationBox(std::string_view name) {
  // The two zeros are the end of the name and the role. Longitude comes before latitude, both in
  // 16.16 fixed point, then the altitude, the body and empty notes.
  return FullBox("loci", 0, 0,
                 Be16(kEnglish).append(name) + Zeros(2) + Be32(11 * kFixedOne) +
                     Be32(48 * kFixedOne) + Be32(0) + "earth" + Zeros(2));
}

Blob DataBox(std::uint32_t type, std::string_view value, std::uint16_t country,
             std::uint16_t language) {
  return Box("data", (Be32(type) + Be16(country) + Be16(language)).append(value));
}

Blob ItemBox(std::uint32_t key_number, std::string_view children) {
  // The box type is not text but the number of a key in the 'keys' box, counted from 1, so the
  // items must follow the order given to KeysBox.
  return Box(Be32(key_number), children);
}

Blob KeysBox(const std::vector<Blob>& keys) {
  Blob entries = Be32(keys.size());
  for (const Blob& key : keys) entries += Box("mdta", key);
  return FullBox("keys", 0, 0, entries);
}

// QuickTime's 'meta' is a plain box without version and flags, unlike the FullBox that SampleMp4
// writes.
Blob MetaBox(std::string_view boxes) { return Box("meta", Handler("mdta").append(boxes)); }

Blob SampleMov() {
  const Blob items = ItemBox(1, DataBox(1, "Main")) + ItemBox(2, DataBox(1, "Title")) +
                     ItemBox(3, DataBox(22, U8(3)));
  const Blob meta =
      MetaBox(KeysBox({"title.main", "title", "rating"}) + Box("ilst", items) + FreeBox(128));
  return BuildMovie(MovieBrand::Mov, MakerUserData(MakerBoxes()) + meta);
}

Blob SampleMp4(const MovieOptions& options) {
  const Blob user_data = TextBox("manu", "Zelno") + TextBox("modl", "Zelno Z1") +
                         TextBox("cprt", "None") + TextBox("auth", "Abcde") + RatingBox(3) +
                         LocationBox("Home") + FreeBox(16);
  const Blob meta = FullBox("meta", 0, 0, Handler("mdir"));
  return BuildMovie(MovieBrand::Mp4,
                    MakerUuid(MakerBoxes()) + Box("udta", user_data) + meta + FreeBox(32), options);
}

}  // namespace cux::test
