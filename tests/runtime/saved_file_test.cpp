// A save over a file on disk: a new file that takes the old one's name where nobody can tell the
// difference, the file rewritten where it lies where somebody could, and no save at all where the
// file is no longer as the root read it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "support/client.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

namespace cux::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArtist = "/app1/ifd/{ushort=0x013B}";
constexpr std::string_view kLongArtist = "Somebody with a name much longer than before";

struct stat StatusOf(const fs::path& path) {
  struct stat status = {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::size_t FilesIn(const TempFolder& folder) {
  return std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
}

std::string ArtistIn(const fs::path& path) { return Document(ReadFile(path)).Get(kArtist); }

/// Another program gives the file these bytes, at a time that its status tells apart: time stamps
/// have a grain, and a change within one would not be seen.
void ChangeBehindTheRoot(const fs::path& path, const Blob& changed) {
  const struct stat read = StatusOf(path);
  while (StatusOf(path).st_mtim.tv_nsec == read.st_mtim.tv_nsec) {
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(changed.data(), static_cast<std::streamsize>(changed.size()));
    fs::resize_file(path, changed.size());
  }
}

/// The bytes with the last one changed, as another program might rewrite them.
Blob Rewritten(Blob bytes) {
  bytes.back() ^= 1;
  return bytes;
}

TEST(SavedFile, AGrowingSaveGivesANewFileTheOldOnesNameAndAllItsAttributes) {
  const TempFolder folder;
  const fs::path path = folder.Add("photo.jpg", SampleJpeg(64 << 10));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Another owner and group, which only a privileged process can give the new file.
  const bool privileged = ::geteuid() == 0;
  if (privileged) {
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
  }
  const bool has_attribute = ::setxattr(path.c_str(), "user.rating", "5", 1, 0) == 0;
  const struct stat before = StatusOf(path);

  const Document photo = Document::ByPath(path);
  Must(photo.Set(kArtist, Text(kLongArtist)));
  ASSERT_EQ(photo.Save(), ResultOk);

  const struct stat after = StatusOf(path);
  EXPECT_NE(after.st_ino, before.st_ino) << "the new file took the name";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (has_attribute) {
    char value[8] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.rating", value, sizeof value), 1);
    EXPECT_STREQ(value, "5");
  }
  EXPECT_EQ(FilesIn(folder), 1U);
  EXPECT_EQ(ArtistIn(path), "Text " + std::string(kLongArtist));

  // The root goes on with the new file.
  EXPECT_EQ(photo.Get(kArtist), "Text " + std::string(kLongArtist));
  Must(photo.Set(kArtist, Text("Short")));
  ASSERT_EQ(photo.Save(), ResultOk);
  EXPECT_EQ(ArtistIn(path), "Text Short");
  EXPECT_EQ(FilesIn(folder), 1U);
}

TEST(SavedFile, ALinkToThePictureStaysALink) {
  const TempFolder folder;
  const fs::path path = folder.Add("photo.jpg", SampleJpeg());
  const fs::path link = folder / "link.jpg";
  fs::create_symlink("photo.jpg", link);
  const Document photo = Document::ByPath(link);
  Must(photo.Set(kArtist, Text(kLongArtist)));
  ASSERT_EQ(photo.Save(), ResultOk);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ArtistIn(path), "Text " + std::string(kLongArtist));
  EXPECT_EQ(FilesIn(folder), 2U);
}

/// Where a new file would be seen to be another, the old one is rewritten where it lies.
TEST(SavedFile, AFileThatOthersReachIsRewrittenWhereItLies) {
  for (const bool hard_link : {true, false}) {
    SCOPED_TRACE(hard_link ? "another link" : "held by another stream");
    const TempFolder folder;
    const fs::path path = folder.Add("photo.jpg", SampleJpeg());
    const fs::path other = folder / "other.jpg";
    std::optional<Document> holder;
    if (hard_link) {
      fs::create_hard_link(path, other);
    } else {
      holder = Document::OnDisk(path, kOpenRead | kOpenShareRead | kOpenShareWrite);
    }
    const ino_t inode = StatusOf(path).st_ino;

    const Document photo = Document::OnDisk(path, kOpenReadWrite | kOpenShareRead);
    Must(photo.Set(kArtist, Text(kLongArtist)));
    ASSERT_EQ(photo.Save(), ResultOk);
    EXPECT_EQ(StatusOf(path).st_ino, inode);
    const std::string expected = "Text " + std::string(kLongArtist);
    EXPECT_EQ(ArtistIn(path), expected);
    if (hard_link) {
      EXPECT_EQ(ArtistIn(other), expected);
    } else {
      EXPECT_EQ(Document(holder->Content()).Get(kArtist), expected);
    }
  }
}

TEST(SavedFile, ASaveRefusesAFileThatAnotherHasChanged) {
  struct Case {
    std::string_view name;
    Blob bytes;
    std::string_view path;
    std::string_view value;
  };
  const Blob tiff = BuildTiff({GrayImage(64).Ascii(0x010F, "Acme")});
  const Case kCases[] = {
      {"TIFF, same size", tiff, "/ifd/{ushort=0x010F}", "Abcd"},
      {"TIFF, growing", tiff, "/ifd/{ushort=0x010F}", "Acme Corporation"},
      {"TIFF of two pages, growing", SampleTiff(), "/ifd/{ushort=0x013B}", kLongArtist},
      {"JPEG, same size", SampleJpeg(), kJpegMake, "Abcde"},
      {"JPEG, growing", SampleJpeg(), kJpegMake, "A much longer make"},
      {"ZRW", SampleZrw(500), "/ImageProp/{uint=2064}", "a longer one"},
      {"movie", SampleMov(), "/[0]moov/[0]udta/[0]XMP_/xmp:Rating", "5"},
  };
  for (const Case& test : kCases) {
    // A stream that reads ahead holds the head of the file, and one that the client opened holds
    // nothing: a growing save reads what is cut off from one or the other.
    for (const bool reads_ahead : {true, false}) {
      for (const bool cut : {true, false}) {
        SCOPED_TRACE(testing::Message() << test.name << (cut ? ", cut" : ", rewritten")
                                        << (reads_ahead ? ", read ahead" : ", opened by hand"));
        const TempFolder folder;
        const fs::path path = folder.Add("photo", test.bytes);
        const Document photo = reads_ahead ? Document::ByPath(path) : Document::OnDisk(path);
        Must(photo.Set(test.path, Text(test.value)));
        // Another program: it cuts the file, or writes the same number of bytes anew.
        const Blob changed =
            cut ? test.bytes.substr(0, test.bytes.size() / 2) : Rewritten(test.bytes);
        ChangeBehindTheRoot(path, changed);
        EXPECT_EQ(photo.Save(), ResultFileOperationFailed);
        EXPECT_TRUE(ReadFile(path) == changed);
      }
    }
  }
}

TEST(SavedFile, ASaveThatWritesNothingStillGuardsTheNext) {
  const TempFolder folder;
  const fs::path path = folder.Add("photo", SampleJpeg());
  const Document photo = Document::ByPath(path);
  Must(photo.Save());
  Must(photo.Set(kJpegMake, Text("Abcde")));
  Must(photo.Save());
  Must(photo.Save());
  const Blob changed = Rewritten(ReadFile(path));
  ChangeBehindTheRoot(path, changed);
  Must(photo.Set(kJpegMake, Text("Vwxyz")));
  EXPECT_EQ(photo.Save(), ResultFileOperationFailed);
  EXPECT_TRUE(ReadFile(path) == changed);
}

TEST(SavedFile, OfTwoRootsThatShareWritingOnlyTheFirstSaves) {
  const TempFolder folder;
  const fs::path path = folder.Add("photo.tif", BuildTiff({GrayImage(64).Ascii(0x010F, "Acme")}));
  constexpr std::uint32_t kShared = kOpenReadWrite | kOpenShareRead | kOpenShareWrite;
  const Document first = Document::OnDisk(path, kShared);
  const Document second = Document::OnDisk(path, kShared);
  Must(first.Set("/ifd/{ushort=0x010F}", Text("First")));
  Must(second.Set("/ifd/{ushort=0x013B}", Text("Second")));
  ASSERT_EQ(first.Save(), ResultOk);
  EXPECT_EQ(second.Save(), ResultFileOperationFailed);
  const Document saved(ReadFile(path));
  EXPECT_EQ(saved.Get("/ifd/{ushort=0x010F}"), "Text First");
  EXPECT_EQ(saved.Exists("/ifd/{ushort=0x013B}"), "false");
}

/// A stream that may only read the file gives a save nothing to write with, whatever way that save
/// would take: a file that its owner made read-only stays as it is.
TEST(SavedFile, AStreamThatOnlyReadsSavesNothing) {
  struct Edit {
    std::string_view path;
    std::string_view value;
  };
  constexpr Edit kEdits[] = {{kJpegMake, "Abcde"}, {kArtist, kLongArtist}};
  for (const mode_t permissions : {0644, 0444}) {
    for (const Edit& edit : kEdits) {
      SCOPED_TRACE(testing::Message() << std::oct << permissions << ", " << edit.value);
      const TempFolder folder;
      const fs::path path = folder.Add("photo.jpg", SampleJpeg());
      const Blob before = ReadFile(path);
      ASSERT_EQ(::chmod(path.c_str(), permissions), 0);
      const Document photo = Document::OnDisk(path, kOpenRead);
      Must(photo.Set(edit.path, Text(edit.value)));
      EXPECT_NE(photo.Save(), ResultOk);
      EXPECT_TRUE(ReadFile(path) == before);
    }
  }
}

/// A stream opened by a relative name keeps to its file when the process changes its folder: the
/// save still takes the way of a new file, and lays it beside the picture.
TEST(SavedFile, ARelativeNameOutlivesAChangeOfFolder) {
  const TempFolder folder;
  const TempFolder elsewhere;
  const fs::path path = folder.Add("photo.jpg", SampleJpeg());
  const fs::path started_in = fs::current_path();
  fs::current_path(folder.Path());
  const Document photo = Document::OnDisk("photo.jpg");
  fs::current_path(elsewhere.Path());
  const ino_t inode = StatusOf(path).st_ino;
  Must(photo.Set(kArtist, Text(kLongArtist)));
  const Result saved = photo.Save();
  fs::current_path(started_in);
  ASSERT_EQ(saved, ResultOk);
  EXPECT_NE(StatusOf(path).st_ino, inode) << "rewritten where it lies";
  EXPECT_EQ(ArtistIn(path), "Text " + std::string(kLongArtist));
  EXPECT_EQ(FilesIn(folder), 1U);
  EXPECT_EQ(FilesIn(elsewhere), 0U);
}

/// WriteTo a root's own source is a save over it too: the file that another program has changed
/// since the root read it stays as that program left it.
TEST(SavedFile, WritingACopyOverTheSourceRefusesAFileThatAnotherHasChanged) {
  struct Case {
    std::string_view name;
    Blob bytes;
    std::string_view path;
    std::string_view value;
  };
  const Case kCases[] = {
      {"TIFF, growing", BuildTiff({GrayImage(64).Ascii(0x010F, "Acme")}), "/ifd/{ushort=0x010F}",
       "Acme Corporation"},
      {"JPEG, growing", SampleJpeg(), kJpegMake, "A much longer make"},
      {"JPEG, same size", SampleJpeg(), kJpegMake, "Abcde"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const TempFolder folder;
    const fs::path path = folder.Add("photo", test.bytes);
    Ref<CuxStream_i> stream;
    Must(New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory)
             ->OpenFileStream(path.u16string().c_str(), kOpenReadWrite, CuxStream_i::kIid,
                              stream.PutVoid()));
    const Document photo(stream);
    Must(photo.Set(test.path, Text(test.value)));
    const Blob changed = Rewritten(test.bytes);
    ChangeBehindTheRoot(path, changed);
    Must(stream->SetPosition(0));
    EXPECT_NE(photo.Root().WriteTo(stream.Get()), ResultOk);
    EXPECT_TRUE(ReadFile(path) == changed);
  }
}

/// A ZR3 save gives the code of every other root for a file that another program has changed.
TEST(SavedFile, AZr3SaveRefusesAFileThatAnotherHasChangedAsTheOthersDo) {
  for (const std::string_view artist : {std::string_view("Somebody"), kLongArtist}) {
    SCOPED_TRACE(artist);
    const TempFolder folder;
    const Blob zr3 = SampleZr3();
    const fs::path path = folder.Add("photo.zr3", zr3);
    const Document photo = Document::ByPath(path);
    Must(photo.Set("/moov/ZelnoMetadata/ZMT1/TiffData/[0]ifd/{uint=315}", Text(artist)));
    ChangeBehindTheRoot(path, Rewritten(zr3));
    EXPECT_EQ(photo.Save(), ResultFileOperationFailed);
    EXPECT_TRUE(ReadFile(path) == Rewritten(zr3));
  }
}

}  // namespace
}  // namespace cux::test
