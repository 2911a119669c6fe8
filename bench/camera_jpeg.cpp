/*
 * Assembles in memory a JPEG with the metadata of a camera picture. The directories nest: the
 * maker note goes into the Exif directory, and that into the first directory, which is chained
 * with a thumbnail directory into one TIFF block. That block and an XMP packet become the
 * segments, and the size still left goes to the picture.
 */
#include "camera_jpeg.h"

#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::bench {
namespace {

using namespace test;

using Tags = std::vector<std::uint16_t>;

constexpr char kDate[] = "2024:05:06 07:08:09";

// The directory comes by value, so the same helper serves the main picture and the thumbnail. 72/1
// with unit 2 means 72 dots per inch.
Ifd WithResolution(Ifd ifd) {
  ifd.Values(0x011A, kRationalField, {72, 1}).Values(0x011B, kRationalField, {72, 1});
  return ifd.Shorts(0x0128, {2});
}

/// Tables of settings, and two large runs of calibration data.
Ifd MakerNote() {
  Ifd note = OwnNote().Shorts(1, Ifd::Numbers(49, 3)).Shorts(4, Ifd::Numbers(34, 1));
  // The lengths vary with the tag: 0x90 is 144, and 144 % 40 + 1 gives 25 numbers, while 0xA0
  // gives 1.
  for (std::uint16_t tag = 0x90; tag < 0xA7; ++tag) note.Shorts(tag, Ifd::Numbers(tag % 40 + 1, 7));
  return note.Longs(0xD0, {0}).Data(0x0D, Pattern(1536)).Shorts(0x4001, Ifd::Numbers(2000, 9));
}

Ifd Exif() {
  Ifd exif;
  for (const std::uint16_t tag :
       Tags{0x829A, 0x829D, 0x9201, 0x9202, 0x9204, 0x920A, 0xA20E, 0xA20F}) {
    // A rational takes eight bytes, too many for the entry itself, so each value lies outside its
    // entry.
    exif.Values(tag, kRationalField, {28, 10});
  }
  for (const std::uint16_t tag : Tags{0x8822, 0x8827, 0x8830, 0x9207, 0x9209, 0xA001, 0xA002,
                                      0xA003, 0xA210, 0xA401, 0xA402, 0xA403, 0xA406}) {
    exif.Shorts(tag, {1});
  }
  for (const std::uint16_t tag : Tags{0x9290, 0x9291, 0x9292}) exif.Ascii(tag, "42");
  exif.Data(0x9000, "0230").Ascii(0x9003, kDate).Ascii(0x9004, kDate);
  exif.Data(0x9101, Hex("01020300")).Data(0x9286, Zeros(264)).Data(0xA000, "0100");
  exif.Ascii(0xA431, "012345678901").Ascii(0xA434, "Zelno 24-105mm f/4");
  return exif.MakerNote(MakerNote()).Sub(kInteropTag, Ifd().Ascii(1, "R98").Data(2, "0100"));
}

Ifd FirstDirectory() {
  Ifd ifd = WithResolution(WithCameraTags());
  ifd.Ascii(0x0132, kDate).Ascii(0x013B, "Ann Owner").Shorts(0x0213, {2}).Ascii(0x8298, "(c) Ann");
  return ifd.Sub(kExifTag, Exif());
}

}  // namespace

Blob CameraJpeg(std::size_t size) {
  const Ifd thumbnail = WithResolution({}).Shorts(0x0103, {6}).Thumbnail(SmallJpeg({}, 8192, 2));
  const Blob segments = ExifSegment(BuildTiff({FirstDirectory(), thumbnail})) +
                        XmpSegment(XmpPacketOf("<xmp:Rating>3</xmp:Rating>", {}, 2048));
  // The subtraction is unsigned, so `size` must be no less than what the segments take.
  return SmallJpeg(segments, size - segments.size());
}

}  // namespace cux::bench
