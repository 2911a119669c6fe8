#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/box_builder.h"

// Movies with the maker's brand, and the boxes that go into them.

namespace cux::test {

enum class MovieBrand { Mov, Mp4 };

Blob MovieFileType(MovieBrand brand);

struct MovieOptions {
  bool with_track = true;
  /// Not 0: the 'mdat' box has a 64-bit header that claims this size, to which the caller extends
  /// the file.
  std::uint64_t large_media_size = 0;
};

/// A movie of four Motion JPEG frames that any player takes: 'ftyp', then 'moov' with `boxes`,
/// 'mvhd' and one track, then 'mdat'.
Blob BuildMovie(MovieBrand brand, std::string_view boxes, const MovieOptions& options = {});

/// The 'udta' box of a MOV file: the compressor box that names the maker, and then `boxes`.
Blob MakerUserData(std::string_view boxes);
/// The same for an MP4 file, in a 'uuid' box whose extended type is the bytes 0x10 to 0x1F.
Blob MakerUuid(std::string_view boxes);

/// ZLTH around ZLDA, with `spare` zeros behind that.
Blob ThumbnailBox(std::string_view jpeg, std::size_t spare = 0);
/// A JPEG whose Exif has the camera tags.
Blob MovieThumbnail(std::size_t scan_size = 256);
/// A packet of `size` bytes in which xmp:Rating is 3.
Blob MovieXmpPacket(std::size_t size = 2048);

/// The packed language code of the texts that TextBox and LocationBox write.
constexpr std::uint16_t kEnglish = 0x15C7;

/// 'auth', 'cprt', 'manu' or 'modl', in English.
Blob TextBox(std::string_view type, std::string_view text);
Blob RatingBox(std::uint8_t stars);
/// At 11 degrees east and 48 degrees north.
Blob LocationBox(std::string_view name);

Blob DataBox(std::uint32_t type, std::string_view value, std::uint16_t country = 0,
             std::uint16_t language = 0);
Blob ItemBox(std::uint32_t key_number, std::string_view children);
Blob KeysBox(const std::vector<Blob>& keys);
/// A QuickTime 'meta' box: a handler box and then `boxes`.
Blob MetaBox(std::string_view boxes);

/// Thumbnail, XMP, ZLOP with a box 'test', ZLFB and ZLLG; 'meta' with the keys title.main, title
/// and rating. Every list has padding.
Blob SampleMov();
/// The same in the maker's 'uuid' box; 'udta' with the text, rating and location boxes; a 'meta'
/// box of bytes.
Blob SampleMp4(const MovieOptions& options = {});

}  // namespace cux::test
