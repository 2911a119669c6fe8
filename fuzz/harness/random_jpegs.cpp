/*
 * Puts a JPEG together from up to three groups of segments and up to two further images, sometimes
 * cuts it short, and then adds an ending. Most segments come from a pool taken from the seeds; the
 * rest are made afresh from random TIFFs and XMP packets.
 */
#include "harness/random_jpegs.h"

#include "harness/random_tiffs.h"
#include "harness/seed_files.h"
#include "harness/xmp_packets.h"
#include "support/jpeg_builder.h"
#include "support/trailer_builder.h"

namespace cux::fuzz {
namespace {

using namespace test;

// Repeated entries are weights: disparity comes up once in five.
constexpr std::uint32_t kImageTypes[] = {kMpVga, kMpFullHd, kMpVga, kMpFullHd, kMpDisparity};

const std::vector<SegmentView>& SeedSegments() {
  static const std::vector<SegmentView> segments = [] {
    std::vector<SegmentView> all;
    for (const Blob& seed : JpegSeeds()) {
      for (const SegmentView& segment : HeaderSegments(seed)) {
        // Tables, frame headers and scan headers have lower markers and stay out of the pool.
        if (segment.marker >= kApp0) all.push_back(segment);
      }
    }
    return all;
  }();
  return segments;
}

/// Neighbours often belong together, as the chunks of a profile do.
Blob RunOfSeedSegments(std::mt19937& random) {
  const std::vector<SegmentView>& segments = SeedSegments();
  Blob run;
  for (auto at = random() % segments.size(), left = 1 + random() % 3; left > 0; --left) {
    // A copy, so the changes below leave the shared pool as it was.
    auto [marker, offset, payload] = segments[at++ % segments.size()];
    // Cuts the payload or lengthens it by up to seven zero bytes.
    if (random() % 8 == 0) payload.resize(random() % (payload.size() + 8));
    if (random() % 8 == 0 && !payload.empty()) payload[random() % payload.size()] ^= 1;
    run += Segment(marker, payload);
  }
  return run;
}

Blob RandomSegments(std::mt19937& random) {
  switch (random() % 16) {
    case 0:
    case 1:
      return ExifSegment(RandomTiff(random));
    case 2:
      return XmpSegment(RandomPacket(random));
    case 3:
      // A lone byte between segments, where a reader looks for the next marker.
      return random() % 2 == 0 ? Hex("FF") : Hex("00");
    default:
      return RunOfSeedSegments(random);
  }
}

Blob RandomEnding(std::mt19937& random) {
  const Blob junk = random() % 4 == 0 ? "junk" : "";
  return random() % 4 == 0 ? junk + Trailer(TrailerRecord(3, "ABC")) : junk;
}

}  // namespace

std::string RandomJpeg(std::mt19937& random) {
  Blob segments;
  for (auto left = random() % 4; left > 0; --left) segments += RandomSegments(random);
  std::vector<MpImage> images(random() % 2 == 0 ? random() % 3 : 0);
  for (MpImage& image : images) {
    image.attribute = kImageTypes[random() % std::size(kImageTypes)];
    image.bytes = SmallJpeg() + RandomEnding(random);
    image.gap = RandomEnding(random);
  }
  Blob jpeg = images.empty() ? SmallJpeg(segments) : MultiPictureJpeg(segments, images);
  // Cutting before the ending is added lets junk or a trailer follow right where the data breaks
  // off.
  if (random() % 16 == 0) jpeg.resize(random() % jpeg.size());
  return jpeg + RandomEnding(random);
}

}  // namespace cux::fuzz
