/*
 * Builds the two ends of very large files and leaves the image or media data between them as a
 * hole. Each builder makes headers whose offsets and lengths already count the hole, and `WriteTo`
 * then lays out head, hole and tail in that order. Where an offset depends on the length of the
 * head, the head is built twice.
 */
#include "large_files.h"

#include <fstream>
#include <stdexcept>

#include "camera_jpeg.h"
#include "support/bitmap_builder.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

namespace cux::bench {
namespace {

using namespace test;

// Bytes in a row of pixels. Sizes should be multiples of it, so that whole rows fill the data: 1
// MiB makes 32 rows.
constexpr std::uint32_t kRowSize = 32768;

// The input must end with the two bytes of the EOI marker. They move behind the hole, whose zeros
// lengthen the scan and can't be taken for a marker, since that starts with 0xFF.
SparseFile WithLongerScan(const Blob& up_to_eoi, std::uint32_t size) {
  return {up_to_eoi.substr(0, up_to_eoi.size() - 2), size, Be16(0xFFD9)};
}

/// A gray page of one strip.
Ifd LargePage(std::int64_t offset, std::uint32_t size) {
  const std::uint32_t rows = size / kRowSize;
  Ifd page = GrayImage().Longs(0x0100, {kRowSize}).Longs(0x0101, {rows}).Longs(0x0116, {rows});
  return page.Longs(0x0111, {offset}).Longs(0x0117, {size});
}

// `size` is that of the whole media box, header included. If the box starts at 900 in a movie of
// 1000 bytes, a size of 1048576 leaves a hole of 1048476, and the file ends where the box does.
SparseFile WithMedia(const Blob& movie, std::uint32_t size) {
  const std::size_t media_box = movie.rfind("mdat") - 4;
  return {movie, media_box + size - movie.size()};
}

}  // namespace

std::u16string SparseFile::WriteTo(const std::filesystem::path& path) const {
  WriteFile(path, head);
  std::filesystem::resize_file(path, head.size() + hole);
  // Append mode keeps the head and puts the tail after the hole.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  // Flushing here brings a failed write to light before the path is returned.
  if (!(file << tail).flush()) throw std::runtime_error("cannot write " + path.string());
  return path.u16string();
}

SparseFile LargeJpeg(std::uint32_t size) { return WithLongerScan(CameraJpeg(32'000), size); }

SparseFile LargeTiff(std::uint32_t size) {
  const auto build = [&](std::int64_t image) {
    return BuildTiff({WithCameraTags(LargePage(image, size))});
  };
  // The first build only measures the head, after which the image starts. The offset takes four
  // bytes whatever its value, so the second build is as long.
  return {build(std::ssize(build(0))), size};
}

SparseFile LargeTiffRaw(std::uint32_t size) {
  return WithLongerScan(SampleTiffRaw(SmallJpeg()), size);
}

SparseFile LargeZr2(std::uint32_t size) {
  const auto build = [&](std::uint32_t raw_ifd, std::int64_t raw_image) {
    const Ifd first = WithCameraTags(GrayImage(1), OwnNote().Longs(0x81, {raw_image}));
    return BuildTiff({first, GrayImage(2), GrayImage(3), LargePage(raw_image, size)},
                     Endian::Little,
                     {.lead = "ZR" + Hex("02 00") + Le32(raw_ifd), .images_last = true});
  };
  // The draft yields both unknowns: the offset of the fourth directory, which the lead must name,
  // and the length of the head, where the raw image starts.
  const Blob draft = build(0, 0);
  return {build(IfdView(draft).Next().Next().Next().Offset(), std::ssize(draft)), size};
}

SparseFile LargeZr3(std::uint32_t size) { return {SampleZr3({.missing_media = size}), size}; }

SparseFile LargeZrw(std::uint32_t size) {
  const Blob properties = SamplePropertyHeap();
  // Offsets count from the end of the container header: the properties lie at 0, the image after
  // them, and the directory after the image. With 500 bytes of properties and an image of 1048576,
  // the directory is at 1049076, which the last four bytes of the tail say.
  const Blob image_entry = Le16(0x2005) + Le32(size) + Le32(properties.size());
  const Blob properties_entry = Le16(0x300A) + Le32(properties.size()) + Le32(0);
  return {HeapContainerHeader() + properties, size,
          Le16(2) + image_entry + properties_entry + Le32(properties.size() + size)};
}

SparseFile LargeMov(std::uint32_t size) {
  const Blob user_data = MakerUserData(ThumbnailBox(MovieThumbnail(), 512));
  return WithMedia(BuildMovie(MovieBrand::Mov, user_data, {.large_media_size = size}), size);
}

SparseFile LargeMp4(std::uint32_t size) {
  return WithMedia(SampleMp4({.large_media_size = size}), size);
}

SparseFile LargeBitmap(std::uint32_t size) {
  const auto rows = static_cast<int>(size / kRowSize);
  const Blob headers = BitmapFile(BitmapInfoHeader(kRowSize / 4, rows, 32), {}, {});
  // The file size at offset 2 must include the hole, which the headers were built without.
  return {Patched(headers, 2, Le32(headers.size() + size)), size};
}

}  // namespace cux::bench
