/*
 * Builds small JPEG files byte by byte and takes such files apart again. Segment frames the header
 * parts, SmallJpeg puts them around a scan, and the sample and multi-picture builders add their
 * metadata through it. In the other direction, HeaderSegments walks the markers, and PayloadsOf,
 * FromScanOn and MpImagesOf work on the list it returns.
 */
#include "support/jpeg_builder.h"

#include <algorithm>
#include <stdexcept>

#include "support/tiff_builder.h"

namespace cux::test {
namespace {

constexpr std::size_t kMpRecordSize = 16;

/// A Huffman table whose only code, a single 0 bit, stands for `symbol`.
Blob OneCodeTable(int class_and_id, int symbol) {
  // Sixteen counts give the number of codes of each length: one of 1 bit, none longer. The high
  // half of `class_and_id` tells DC (0x00) from AC (0x10).
  return Segment(0xFFC4, U8(class_and_id) + U8(1) + Zeros(15) + U8(symbol));
}

/// A block is a 0, six bits of DC difference and a 0. Every second block undoes the one before.
Blob Scan(std::size_t blocks, std::uint32_t seed) {
  Blob scan = Pattern(blocks, seed);
  for (std::size_t i = 0; i < blocks; ++i) {
    // The mask clears the top and bottom bits, which are the DC and AC codes. JPEG writes a
    // negative difference as the complement of the positive one: 0x60 holds 110000, which is 48,
    // and the next byte, 0x1E, holds 001111, which is -48. No byte can become 0xFF, so the scan
    // needs no stuffing.
    scan[i] = static_cast<char>((i % 2 == 0 ? scan[i] : ~scan[i - 1]) & 0x7E);
  }
  return scan;
}

}  // namespace

Blob Segment(std::uint16_t marker, std::string_view payload) {
  // The length field counts its own two bytes, so 0xFFFD is the most that 16 bits can announce.
  if (payload.size() > 0xFFFD) throw std::length_error("the payload does not fit a segment");
  return Be16(marker) + Be16(payload.size() + 2) + Blob(payload);
}

Blob JfifSegment() { return Segment(kApp0, "JFIF" + Hex("00 0101 01 0048 0048 00 00")); }

Blob ExifSegment(std::string_view tiff) { return Segment(kApp1, "Exif" + Zeros(2) + Blob(tiff)); }

Blob XmpSegment(std::string_view packet) {
  return Segment(kApp1, "http://ns.adobe.com/xap/1.0/" + Zeros(1) + Blob(packet));
}

Blob SmallJpeg(std::string_view segments, std::size_t scan_size, std::uint32_t seed) {
  const std::size_t columns = std::clamp<std::size_t>(scan_size, 1, 4096);
  // Rounds up to full rows: a size of 5000 gives 4096 columns and 2 rows, hence 8192 scan bytes. A
  // size of 0 gives one block.
  const std::size_t rows = std::max<std::size_t>((scan_size + columns - 1) / columns, 1);
  // A larger scan goes on beyond the highest picture that a frame header can announce.
  const std::size_t height = std::min<std::size_t>(rows, 8000) * 8;
  return Be16(0xFFD8) + Blob(segments) + Segment(0xFFDB, U8(0) + Blob(64, 8)) +
         Segment(0xFFC0, U8(8) + Be16(height) + Be16(columns * 8) + Hex("01 01 11 00")) +
         OneCodeTable(0x00, 6) + OneCodeTable(0x10, 0) + Segment(0xFFDA, Hex("01 01 00 00 3F 00")) +
         Scan(columns * rows, seed) + Be16(0xFFD9);
}

Blob WithSegments(std::string_view jpeg, std::string_view segments) {
  return Blob(jpeg).insert(2, segments);
}

Blob SampleJpeg(std::size_t scan_size) {
  const Ifd thumbnail = Ifd().Shorts(0x0103, {6}).Thumbnail(SmallJpeg({}, 8192, 2));
  const Blob xmp =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
      "<xmp:Rating>3</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>" +
      Blob(2048, ' ') + "<?xpacket end='w'?>";
  return SmallJpeg(ExifSegment(BuildTiff({WithCameraTags(), thumbnail})) + XmpSegment(xmp),
                   scan_size);
}

std::vector<SegmentView> HeaderSegments(std::string_view jpeg) {
  std::vector<SegmentView> segments;
  for (std::size_t at = 2; at + 4 <= jpeg.size();) {
    const auto marker = static_cast<std::uint16_t>(NumberAt(jpeg, at, 2, Endian::Big));
    if (marker == 0xFFDA) break;
    // Fill bytes and anything that is not a marker are skipped one byte at a time until a marker
    // lines up.
    if (marker == 0xFFFF || marker <= 0xFF00) {
      ++at;
      continue;
    }
    const std::size_t length = NumberAt(jpeg, at + 2, 2, Endian::Big);
    segments.push_back({marker, at + 4, Blob(jpeg.substr(at + 4, length - 2))});
    // The length covers itself but not the marker, hence the 2 here and the `length - 2` of
    // payload above.
    at += 2 + length;
  }
  return segments;
}

std::vector<Blob> PayloadsOf(std::string_view jpeg, std::uint16_t marker) {
  std::vector<Blob> payloads;
  for (SegmentView& segment : HeaderSegments(jpeg)) {
    if (segment.marker == marker) payloads.push_back(std::move(segment.payload));
  }
  return payloads;
}

Blob FromScanOn(std::string_view jpeg) {
  const std::vector<SegmentView> segments = HeaderSegments(jpeg);
  // The search starts behind the last header segment, because a thumbnail inside the Exif has an
  // SOS marker of its own.
  const std::size_t end = std::min(
      jpeg.size(), segments.empty() ? 2 : segments.back().offset + segments.back().payload.size());
  const std::size_t scan = jpeg.find(Be16(0xFFDA), end);
  return Blob(jpeg.substr(scan == std::string_view::npos ? end : scan));
}

Blob MpfSegment(const std::vector<MpRecord>& records, Endian order) {
  const auto u16 = [&](std::uint64_t value) { return Number(value, 2, order); };
  const auto u32 = [&](std::uint64_t value) { return Number(value, 4, order); };
  Blob index = (order == Endian::Little ? "II" : "MM") + u16(42) + u32(8) + u16(3);
  index += u16(0xB000) + u16(7) + u32(4) + "0100";
  index += u16(0xB001) + u16(4) + u32(1) + u32(records.size());
  // The records start at 50, counted from the byte-order mark: 8 bytes of header, 2 of entry
  // count, three entries of 12 and 4 for the link to a next directory.
  index += u16(0xB002) + u16(7) + u32(records.size() * kMpRecordSize) + u32(50) + u32(0);
  for (const MpRecord& record : records) {
    index += u32(record.attribute) + u32(record.size) + u32(record.offset) + Zeros(4);
  }
  return Segment(kApp2, "MPF" + Zeros(1) + index);
}

Blob MultiPictureJpeg(std::string_view segments, const std::vector<MpImage>& images, Endian order,
                      std::uint32_t primary_attribute) {
  std::vector<MpRecord> records(images.size() + 1);
  const auto primary = [&] { return SmallJpeg(Blob(segments) + MpfSegment(records, order)); };
  // The size depends on the number of records and not on their values, so a first pass with blank
  // records measures it. `primary` captures `records` by reference, so the last call writes the
  // filled ones.
  const std::size_t primary_size = primary().size();
  const std::size_t origin = 2 + segments.size() + 4 + kMpSignatureSize;

  records[0] = {primary_attribute, static_cast<std::uint32_t>(primary_size), 0};
  Blob behind;
  for (std::size_t i = 0; i < images.size(); ++i) {
    behind += images[i].gap;
    records[i + 1] = {images[i].attribute, static_cast<std::uint32_t>(images[i].bytes.size()),
                      static_cast<std::uint32_t>(primary_size + behind.size() - origin)};
    behind += images[i].bytes;
  }
  return primary() + behind;
}

std::vector<Blob> MpImagesOf(std::string_view jpeg) {
  std::vector<Blob> images;
  for (const SegmentView& segment : HeaderSegments(jpeg)) {
    if (segment.marker != kApp2 || !segment.payload.starts_with("MPF")) continue;
    const std::size_t origin = segment.offset + kMpSignatureSize;
    const Endian order = jpeg[origin] == 'I' ? Endian::Little : Endian::Big;
    const auto number = [&](std::size_t at, std::size_t size) {
      return NumberAt(jpeg, origin + at, size, order);
    };
    const std::size_t directory = number(4, 4);
    for (std::size_t i = 0; i < number(directory, 2); ++i) {
      const std::size_t entry = directory + 2 + i * 12;
      if (number(entry, 2) != 0xB002) continue;
      for (std::size_t k = 0; k < number(entry + 4, 4); k += kMpRecordSize) {
        const std::size_t record = number(entry + 8, 4) + k;
        const std::size_t offset = number(record + 8, 4);
        // Offset 0 denotes the primary image, which starts with the file and not at the index. The
        // clamp keeps substr from throwing when an offset points past the end.
        const std::size_t start = std::min(offset == 0 ? 0 : origin + offset, jpeg.size());
        images.emplace_back(jpeg.substr(start, number(record + 4, 4)));
      }
    }
    break;
  }
  return images;
}

}  // namespace cux::test
