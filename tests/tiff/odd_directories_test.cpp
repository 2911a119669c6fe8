#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "tiff/alternating_saves.h"

// Directories that other programs wrote in odd ways, which other readers still read: they stay
// readable, and so do the files that a save makes of them.

namespace cux::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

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

/// SaveAlternatingTexts at `below` IFD0 of `subject`, with `sound` of each saved TIFF data.
template <class Sound>
void AlternateTexts(const Subject& subject, const std::string& below, Sound&& sound) {
  const Document file(subject.file);
  SaveAlternatingTexts(file, subject.ifd0 + below,
                       [&](const Blob& saved) { sound(subject.Tiff(saved)); });
}

constexpr const char* kArtist = "/{ushort=0x013B}";

TEST(OddDirectories, ARecordOfAnUnknownTypeNeverComesFirst) {
  // As a camera wrote it: records of type 0 behind the others, which a sort brings to the front.
  const Ifd ifd0 = GrayImage().AsGiven().Raw(0, 0, 1, 0x01020304).Raw(1, 0, 0, 0);
  const Blob tiff = BuildTiff({ifd0});
  const Blob record = Le16(0) + Le16(0) + Le32(1) + Le32(0x01020304);
  for (const Subject& subject : {Subject{tiff}, InJpeg(tiff)}) {
    SCOPED_TRACE(subject.ifd0);
    AlternateTexts(subject, kArtist, [&](const Blob& saved) {
      const IfdView ifd(saved);
      EXPECT_EQ(ifd.Type(ifd.Tags().front()), kShortField);
      EXPECT_THAT(ifd.Tags(), Contains(0));
      EXPECT_THAT(ifd.Tags(), Contains(1));
      EXPECT_NE(saved.find(record, ifd.Offset()), Blob::npos);
    });
  }
}

/// A text of another program, whose first bytes read as a count of records beyond the data.
constexpr std::uint16_t kTextTag = 0x1000;
constexpr std::string_view kText = "2021:02:03 04:05:06";

/// A directory without successors, as a camera wrote it: with a text, and a link to that text.
struct StrayLink {
  const char* path;  ///< Below IFD0.

  /// A page that holds such a directory whose link is `link`.
  Blob Tiff(std::uint32_t link) const {
    const Ifd stray = Ifd().Ascii(kTextTag, kText).Link(link);
    const Ifd exif = Ifd().Ascii(0x9003, "2020:01:01 00:00:00");
    if (path == std::string_view("/gps")) return BuildTiff({GrayImage().Sub(kGpsTag, stray)});
    if (path == std::string_view("/exif")) return BuildTiff({GrayImage().Sub(kExifTag, stray)});
    return BuildTiff({GrayImage().Sub(kExifTag, Ifd(exif).Sub(kInteropTag, stray))});
  }
  IfdView In(const Blob& tiff) const {
    const IfdView ifd0(tiff);
    if (path == std::string_view("/gps")) return ifd0.Sub(kGpsTag);
    if (path == std::string_view("/exif")) return ifd0.Sub(kExifTag);
    return ifd0.Sub(kExifTag).Sub(kInteropTag);
  }
};

TEST(OddDirectories, ADirectoryWithoutSuccessorsCarriesItsLinkUnfollowed) {
  for (const StrayLink& kind :
       {StrayLink{"/exif"}, StrayLink{"/gps"}, StrayLink{"/exif/interop"}}) {
    SCOPED_TRACE(kind.path);
    const auto link = kind.In(kind.Tiff(0)).ValueOffset(kTextTag);
    const Blob tiff = kind.Tiff(link);
    ASSERT_EQ(kind.In(tiff).Link(), link);
    const std::string text = std::string(kind.path) + "/{ushort=0x1000}";
    for (const Subject& subject : {Subject{tiff}, InJpeg(tiff)}) {
      SCOPED_TRACE(subject.ifd0);
      EXPECT_EQ(Document(subject.file).Get(subject.ifd0 + text), "Text " + std::string(kText));
      AlternateTexts(subject, kArtist, [](const Blob&) {});
      // Where all else stays, the link still leads where it did.
      AlternateTexts(subject, text, [&](const Blob& saved) {
        if (subject.tiff_at == 0) {
          EXPECT_EQ(kind.In(saved).Link(), link);
        }
      });
    }
  }
}

TEST(OddDirectories, APointerPastTheDataHidesOnlyTheDirectoryItNames) {
  constexpr std::uint32_t kNowhere = 0xFFFFFF00;
  const Blob tiff = BuildTiff({GrayImage().Sub(
      kExifTag,
      Ifd().Ascii(0x9003, "2021:02:03 04:05:06").Raw(kInteropTag, kLongField, 1, kNowhere))});
  for (const Subject& subject : {Subject{tiff}, InJpeg(tiff)}) {
    SCOPED_TRACE(subject.ifd0);
    const Document file(subject.file);
    EXPECT_EQ(file.Get(subject.ifd0 + "/exif/{ushort=0x9003}"), "Text 2021:02:03 04:05:06");
    EXPECT_EQ(file.Get(subject.ifd0 + "/exif/interop/{ushort=1}"), "ParseResultBadFormat");
    AlternateTexts(subject, kArtist, [&](const Blob& saved) {
      EXPECT_THAT(IfdView(saved).Sub(kExifTag).Numbers(kInteropTag),
                  ::testing::ElementsAre(kNowhere));
    });
    // Its record cannot be written anew, for new bytes might come to lie where it leads.
    ASSERT_EQ(file.Set(subject.ifd0 + "/exif/{ushort=0x9003}", Text(std::string(40, 'e'))),
              ResultOk);
    EXPECT_EQ(file.Save(), ParseResultBadFormat);
    EXPECT_EQ(file.Content(), subject.file);
  }
}

/// Another maker's raw file: four pages, and behind the header a signature and the offset of the
/// directory that `named` finds in the file.
template <class Named>
Blob WithRawHead(Named&& named) {
  const std::vector<Ifd> pages = {WithCameraTags(GrayImage(1)), GrayImage(2), GrayImage(3),
                                  GrayImage(4)};
  const auto build = [&](std::uint32_t offset) {
    return BuildTiff(pages, Endian::Little, {.lead = "XR" + Hex("0200") + Le32(offset)});
  };
  return build(named(build(0)));
}

std::uint32_t HeadLink(const Blob& tiff) {
  return static_cast<std::uint32_t>(NumberAt(tiff, 12, 4, Endian::Little));
}

IfdView RawIfd(const Blob& tiff) { return IfdView(tiff).Next().Next().Next(); }

TEST(OddDirectories, ARawHeadFollowsTheDirectoryOfTheChainThatItNames) {
  const Blob original = WithRawHead([](const Blob& tiff) { return RawIfd(tiff).Offset(); });
  const Subject subject = {original, "/[3]ifd"};
  AlternateTexts(subject, kArtist, [&](const Blob& saved) {
    EXPECT_EQ(saved.substr(8, 4), original.substr(8, 4));
    EXPECT_EQ(HeadLink(saved), RawIfd(saved).Offset());
  });

  // At one write with the header: a process that dies leaves them agreeing.
  for (std::uint64_t n = 0;; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    FaultyStream stream(original);
    stream.killing_write = n;
    {
      const Document file{Ref<CuxStream_i>(&stream)};
      Must(file.Set("/[3]ifd/{ushort=0x013B}", Text(std::string(40, 'r'))));
      if (Succeeded(file.Save()) && !stream.killed) break;
    }
    EXPECT_EQ(HeadLink(stream.content), RawIfd(stream.content).Offset());
    ASSERT_LT(n, 1000U);
  }

  // A directory that is gone leaves nothing to point at.
  const Document file(original);
  ASSERT_EQ(file.Remove("/[3]ifd"), ResultOk);
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(HeadLink(file.Content()), 0U);
}

TEST(OddDirectories, ARawHeadThatNamesAnotherDirectoryKeepsItWhereItIs) {
  const Blob original =
      WithRawHead([](const Blob& tiff) { return IfdView(tiff).Sub(kExifTag).Offset(); });
  const Document file(original);
  ASSERT_EQ(file.Set("/ifd/exif/{ushort=0x9003}", Text(std::string(40, 'e'))), ResultOk);
  EXPECT_EQ(file.Save(), ParseResultUnsupportedLayout);
  EXPECT_EQ(file.Content(), original);

  AlternateTexts({original}, kArtist, [&](const Blob& saved) {
    EXPECT_EQ(HeadLink(saved), IfdView(saved).Sub(kExifTag).Offset());
  });
}

}  // namespace
}  // namespace cux::test
