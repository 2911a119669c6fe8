#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "support/client.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

// Directories that other programs wrote in odd ways, which other readers still read: they stay
// readable, and so do the files that a save makes of them.

namespace cux::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

constexpr std::uint16_t kArtistTag = 0x013B;

/// A file, and where its IFD0 lies in it.
struct Subject {
  Blob file;
  std::string ifd0 = "/ifd";
  std::size_t tiff_at = 0;

  /// The TIFF data of `content`, which a save made of `file`.
  Blob Tiff(const Blob& content) const {
    return tiff_at == 0 ? content : HeaderSegments(content).at(0).payload.substr(6);
  }
};

Subject InJpeg(const Blob& tiff) {
  const Blob jpeg = SmallJpeg(ExifSegment(tiff));
  return {jpeg, "/app1/ifd", jpeg.find(tiff)};
}

/// The Artist of save `n`: long and short in turn, each unlike all others.
std::string ArtistOfSave(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", n);
  return "artist " + std::string(number) + (n % 2 == 0 ? std::string(60, '-') : "");
}

/// Saves `subject` 20 times, with a long and a short Artist in turn, and checks that the file
/// settles, that no Artist that a save replaced stays in it, and `sound` of each saved TIFF data.
template <class Sound>
void AlternateArtists(const Subject& subject, Sound&& sound) {
  const Document file(subject.file);
  const std::string artist = subject.ifd0 + "/{ushort=0x013B}";
  std::size_t largest_early = 0;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE("save " + std::to_string(n));
    ASSERT_EQ(file.Set(artist, Text(ArtistOfSave(n))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob content = file.Content();
    if (n < 4) largest_early = std::max(largest_early, content.size());
    EXPECT_LE(content.size(), largest_early);
    for (int earlier = 0; earlier < n; ++earlier) {
      EXPECT_EQ(content.find(ArtistOfSave(earlier)), Blob::npos) << earlier;
    }
    EXPECT_EQ(Document(content).Get(artist), "Text " + ArtistOfSave(n));
    sound(subject.Tiff(content));
  }
}

TEST(OddDirectories, ARecordOfAnUnknownTypeNeverComesFirst) {
  // As a camera wrote it: records of type 0 behind the others, which a sort brings to the front.
  const Ifd ifd0 = GrayImage().AsGiven().Raw(0, 0, 1, 0x01020304).Raw(1, 0, 0, 0);
  const Blob tiff = BuildTiff({ifd0});
  const Blob record = Le16(0) + Le16(0) + Le32(1) + Le32(0x01020304);
  for (const Subject& subject : {Subject{tiff}, InJpeg(tiff)}) {
    SCOPED_TRACE(subject.ifd0);
    AlternateArtists(subject, [&](const Blob& saved) {
      const IfdView ifd(saved);
      EXPECT_EQ(ifd.Type(ifd.Tags().front()), kShortField);
      EXPECT_THAT(ifd.Tags(), Contains(0));
      EXPECT_THAT(ifd.Tags(), Contains(1));
      EXPECT_NE(saved.find(record, ifd.Offset()), Blob::npos);
    });
  }
}

}  // namespace
}  // namespace cux::test
