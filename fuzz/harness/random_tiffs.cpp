/*
 * Invents small TIFF files from a random generator. An offset into the file can only be written
 * once the sizes are known, so Invent runs the same building steps twice from one seed: first with
 * a zero layout to measure the parts, then with the measured layout to write real offsets.
 * Inventor draws the pages, their nested directories and the stray records, and Invent joins
 * structure, raw image and sometimes a trailer.
 */
#include "harness/random_tiffs.h"

#include "runtime/types.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/xmp_builder.h"

namespace cux::fuzz {
namespace {

using namespace test;

constexpr u16 kMakeTag = 0x010F;
constexpr u16 kXmpTag = 0x02BC;
constexpr u16 kIptcTag = 0x83BB;
constexpr u16 kRawOffsetTag = 0x81;
constexpr u16 kTrailerOffsetTag = 0xD0;

/// Tags of every meaning that the library knows, and some of none.
constexpr u16 kTags[] = {0,      1,      2,      3,      4,      9,      0x0081, 0x00D0,
                         0x0100, 0x0102, 0x010F, 0x0111, 0x0116, 0x0117, 0x0144, 0x0145,
                         0x014A, 0x0201, 0x0202, 0x02BC, 0x0404, 0x83BB, 0x8649, 0x8769,
                         0x8825, 0x9219, 0x927C, 0xA005, 0xC000, 0xC001, 0xEA1D};
// Repeated entries weight the draw: type 4 comes up in 3 of 15 cases, and the count 1 below in 3
// of 10.
constexpr u16 kTypes[] = {0, 1, 2, 3, 3, 4, 4, 4, 5, 7, 7, 9, 12, 13, 129};
constexpr u32 kCounts[] = {0, 1, 1, 1, 2, 3, 5, 8, 30, 200};
/// How far beyond the body a stray offset may point.
constexpr u32 kOvershoot = 100;

/// Where the parts of a file lie, which only a first attempt at building it can tell.
struct Layout {
  // The image follows the structure directly, so this is also the structure's length.
  u32 raw_image = 0;
  u32 body_size = 0;
};

/// Its choices depend on `random` alone, whatever the layout.
class Inventor {
 public:
  // The generator is copied, so drawing here leaves the caller's untouched and a second Inventor
  // can repeat the same draws.
  Inventor(const std::mt19937& random, Layout layout) : random_(random), layout_(layout) {}

  bool OneIn(u32 count) { return Below(count) == 0; }
  Endian Order() { return OneIn(2) ? Endian::Little : Endian::Big; }

  Blob Structure(Endian order, u32 max_pages, const Blob& lead) {
    std::vector<Ifd> pages = {Page(true)};
    // Adds 0 to max_pages - 1 pages to the first, so 3 gives one to three pages; max_pages must
    // not be zero.
    for (u32 left = Below(max_pages); left > 0; --left) pages.push_back(Page(OneIn(8)));
    return BuildTiff(pages, order, {.lead = lead, .images_last = OneIn(2), .reversed = OneIn(4)});
  }

  Blob Jpeg() {
    return OneIn(3) ? SmallJpeg(ExifSegment(BuildTiff({Directory()}, Order()))) : SmallJpeg();
  }

 private:
  // Takes one number from the generator whatever the bound. That keeps both attempts in step
  // although their layouts give StrayOffset different bounds.
  u32 Below(u32 count) { return static_cast<u32>(random_() % count); }
  u32 StrayOffset() { return Below(layout_.body_size + kOvershoot); }

  template <class T, std::size_t kSize>
  T Among(const T (&choices)[kSize]) {
    return choices[Below(kSize)];
  }

  Ifd Bent(Ifd ifd) {
    // Three directories in four get no stray record; each further one has again a chance of one in
    // four.
    while (OneIn(4)) {
      if (OneIn(8)) ifd.AsGiven();
      const u16 tag = Among(kTags);
      const u16 type = Among(kTypes);
      const u32 count = Among(kCounts);
      ifd.Raw(tag, type, count, StrayOffset());
    }
    return OneIn(16) ? ifd.Link(StrayOffset()) : ifd;
  }

  Ifd Directory() { return Bent(Ifd().Ascii(1, "some text")); }

  Ifd Exif() {
    Ifd note =
        Ifd().Shorts(1, {6, 2, 3}).Ascii(6, "IMG:Z").Longs(kRawOffsetTag, {layout_.raw_image});
    // Drawn without regard to whether Invent adds a trailer, so the offset may also point at the
    // very end of the file.
    if (OneIn(2)) note.Longs(kTrailerOffsetTag, {layout_.body_size});
    Ifd::NoteForm form = {.footer = !OneIn(4)};
    if (OneIn(4)) form.order = Order();
    if (OneIn(4)) form.moved_by = 20;
    Ifd exif = Ifd().MakerNote(Bent(note), form);
    if (OneIn(4)) exif.Sub(kInteropTag, Directory());
    return Bent(exif);
  }

  Ifd Page(bool from_camera) {
    Ifd page = Ifd().Shorts(0x0100, {1});
    if (from_camera) page.Ascii(kMakeTag, OneIn(8) ? "Other" : "Zelno").Sub(kExifTag, Exif());
    if (OneIn(4)) page.Sub(kGpsTag, Directory());
    if (OneIn(2)) page.Strips({"abc", "def"}, OneIn(2) ? kShortField : kLongField);
    if (OneIn(8)) page.Longs(0x0111, {StrayOffset()}).Longs(0x0117, {Among(kCounts)});
    if (OneIn(8)) page.Tiles({"tile", "s"});
    if (OneIn(6)) page.Thumbnail(Jpeg());
    if (OneIn(12)) page.Data(kXmpTag, XmpPacketOf("<xmp:Rating>3</xmp:Rating>", {}, 40));
    if (OneIn(8)) page.Data(kIptcTag, Hex("1C0278 0003") + "Sea", kLongField);
    return Bent(page);
  }

  std::mt19937 random_;
  Layout layout_;
};

/// `build` gives the structure and the raw image behind it, if any.
template <class Build>
Blob Invent(std::mt19937& random, Build build) {
  // Uses up one number of the caller's generator as the seed; each attempt then copies the seeded
  // state.
  const auto attempt = [&, start = std::mt19937(random())](Layout layout) {
    Inventor inventor(start, layout);
    return build(inventor);
  };
  const auto [draft, draft_image] = attempt({});
  const auto size = static_cast<u32>(draft.size());
  // A draft of 500 bytes with an image of 120 gives the layout {500, 620}. This holds because the
  // offsets take the same room whether they are zero or not.
  const auto [structure, image] = attempt({size, size + static_cast<u32>(draft_image.size())});
  return structure + image + (random() % 3 == 0 ? Trailer(TrailerRecord(3, "ABC")) : Blob());
}

}  // namespace

std::string RandomTiff(std::mt19937& random) {
  return Invent(random, [](Inventor& inventor) {
    return std::pair(inventor.Structure(inventor.Order(), 3, {}), Blob());
  });
}

std::string RandomZr2(std::mt19937& random) {
  return Invent(random, [](Inventor& inventor) {
    return std::pair(inventor.Structure(Endian::Little, 5, "ZR" + Hex("0200 00000000")), Blob());
  });
}

std::string RandomTiffRaw(std::mt19937& random) {
  return Invent(random, [](Inventor& inventor) {
    // Handed over apart from the structure, so that Invent can measure where it begins.
    const Blob image = inventor.Jpeg();
    return std::pair(inventor.Structure(Endian::Big, 2, Hex("BAB0ACBB 01020304")), image);
  });
}

}  // namespace cux::fuzz
