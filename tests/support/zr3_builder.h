#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/box_builder.h"

namespace cux::test {

/// The 'ftyp' box by which a ZR3 file is recognised.
Blob Zr3FileType();

// The maker's 'uuid' boxes.
Blob Zr3MetadataBox(std::string_view boxes);
Blob Zr3XmpBox(std::string_view packet);
Blob Zr3PreviewsBox(const std::vector<Blob>& previews);

/// A 'THMB' box.
Blob Zr3Thumbnail(std::string_view jpeg);
/// A 'PRVW' box; the data type 1 is JPEG.
Blob Zr3Preview(std::uint16_t data_type, std::string_view image);

/// A packet with the rating 3 in as few bytes as will do, and `padding` blanks.
Blob Zr3Packet(std::size_t padding);

/// The 'stsc', 'stsz' and 'co64' boxes. A run is a first chunk and its samples per chunk.
Blob SampleToChunkBox(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);
Blob SampleSizeBox(const std::vector<std::uint32_t>& sizes);
Blob CommonSampleSizeBox(std::uint32_t size, std::uint32_t count);
Blob ChunkOffsetBox(const std::vector<std::uint64_t>& offsets);

/// A 'trak' box with this handler type, and `tables` as the payload of its 'stbl'.
Blob Zr3Track(std::string_view handler, std::string_view tables);

/// A record of a timed-metadata sample.
Blob TimedRecord(std::uint32_t type, std::string_view payload);

struct Zr3Options {
  std::size_t xmp_padding = 2048;
  /// The size of the 'free' box among the maker's metadata boxes.
  std::size_t metadata_slack = 256;
  /// 'mdat' claims this many bytes more than it has, for the caller to append. The file then has
  /// no junk at its end.
  std::uint64_t missing_media = 0;
};

/// A file with every box that the library knows, true offsets, and three bytes of junk at its end.
///
/// The first track has the six samples of 10 to 60 bytes in four chunks 100 bytes apart, the second
/// three of 4 bytes, and the third one of timed metadata with records of the types 1 and 3.
Blob SampleZr3(const Zr3Options& options = {});

}  // namespace cux::test
