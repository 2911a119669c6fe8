#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace cux::test {

constexpr std::uint16_t kApp0 = 0xFFE0;
constexpr std::uint16_t kApp1 = 0xFFE1;
constexpr std::uint16_t kApp2 = 0xFFE2;
constexpr std::uint16_t kApp13 = 0xFFED;

/// Where the make lies in the Exif of a JPEG.
constexpr char kJpegMake[] = "/app1/ifd/{ushort=0x010F}";

/// Marker (such as kApp1), length field and payload.
Blob Segment(std::uint16_t marker, std::string_view payload);

/// Version 1.1, 72 dots per inch, no thumbnail.
Blob JfifSegment();
Blob ExifSegment(std::string_view tiff);
Blob XmpSegment(std::string_view packet);

/// A grey baseline picture that any decoder takes: SOI, `segments`, DQT, SOF0, two DHT, SOS, the
/// scan, EOI. The scan has a byte for each block of 8 by 8 pixels, in rows of up to 4096 blocks;
/// the last row is filled up. So by default the picture is 128 by 8 pixels.
Blob SmallJpeg(std::string_view segments = {}, std::size_t scan_size = 16, std::uint32_t seed = 1);

/// `jpeg` with `segments` right behind its SOI.
Blob WithSegments(std::string_view jpeg, std::string_view segments);

/// What a camera writes: Exif with Make "Zelno", a maker note and a thumbnail, then XMP with
/// xmp:Rating 3.
Blob SampleJpeg(std::size_t scan_size = 4096);

struct SegmentView {
  std::uint16_t marker;
  std::size_t offset;  ///< Of the payload.
  Blob payload;
};

/// The segments between SOI and the first SOS.
std::vector<SegmentView> HeaderSegments(std::string_view jpeg);
/// The payloads of those among them with `marker`.
std::vector<Blob> PayloadsOf(std::string_view jpeg, std::uint16_t marker);
/// All bytes from the first SOS marker on; without one, all behind the segments in front of it.
Blob FromScanOn(std::string_view jpeg);

/// "MPF" and a 0, in front of an index's byte-order mark.
constexpr std::size_t kMpSignatureSize = 4;

constexpr std::uint32_t kMpPrimary = 0x030000;
constexpr std::uint32_t kMpVga = 0x010001;
constexpr std::uint32_t kMpFullHd = 0x010002;
constexpr std::uint32_t kMpDisparity = 0x020002;

struct MpRecord {
  std::uint32_t attribute = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;  ///< From the index's byte-order mark.
};

/// An APP2 segment with a multi-picture index.
Blob MpfSegment(const std::vector<MpRecord>& records, Endian order = Endian::Little);

struct MpImage {
  std::uint32_t attribute;
  Blob bytes;
  Blob gap = {};  ///< Stands in front of the image.
};

/// A SmallJpeg with `segments` and then an index that fits, followed by the images. The first
/// record, of the image that holds the index, has the attribute `primary_attribute`.
Blob MultiPictureJpeg(std::string_view segments, const std::vector<MpImage>& images,
                      Endian order = Endian::Little,
                      std::uint32_t primary_attribute = 0x20000000 | kMpPrimary);

/// The bytes that each record of the file's index describes, the primary image first.
std::vector<Blob> MpImagesOf(std::string_view jpeg);

}  // namespace cux::test
