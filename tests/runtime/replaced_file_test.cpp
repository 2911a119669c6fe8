// A picture that a root holds open, replaced by a commit of ours or by another program.

#include <gtest/gtest.h>

#include <optional>

#include "support/client.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMake = "/ifd/{ushort=0x010F}";

const Blob& Photo() {
  static const Blob photo = BuildTiff({GrayImage().Ascii(0x010F, "Acme")});
  return photo;
}

Ref<CuxTemporaryFileStream_i> CopyIn(const TempFolder& folder) {
  auto copy = New<CuxTemporaryFileStream_i>(ClassId::TemporaryFileStream);
  Must(copy->Open(folder.Path().u16string().c_str(), kOpenReadWrite, true));
  return copy;
}

// Counts the entries by walking to a default-made iterator, which stands for the end of a folder.
std::size_t FilesIn(const TempFolder& folder) {
  return std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
}

TEST(ReplacedFile, ACommitWaitsForTheRootThatHoldsItsTarget) {
  const TempFolder folder;
  const fs::path path = folder.Add("photo.tif", Photo());
  std::optional<Document> photo = Document::ByPath(path);
  Must(photo->Set(kMake, Text("Acme Corporation")));

  auto copy = CopyIn(folder);
  Must(photo->Root().Save(copy.Get()));
  Must(copy->SetTargetPath(path.u16string().c_str()));
  // The copy is let go while `photo` still holds the target, so the picture must keep its old
  // bytes and the copy its own file.
  copy.Reset();
  EXPECT_TRUE(ReadFile(path) == Photo());
  EXPECT_EQ(FilesIn(folder), 2) << "the copy stays, as it may be the only one";
  // The commit that did not happen has not used up the edit: the root can still save it to the
  // same file.
  EXPECT_EQ(photo->Save(), ResultOk);
  EXPECT_EQ(Document(ReadFile(path)).Get(kMake), "Text Acme Corporation");

  // As the README has it: the root goes first.
  Must(photo->Set(kMake, Text("Zelno")));
  copy = CopyIn(folder);
  Must(photo->Root().Save(copy.Get()));
  Must(copy->SetTargetPath(path.u16string().c_str()));
  photo.reset();
  copy.Reset();
  EXPECT_EQ(Document(ReadFile(path)).Get(kMake), "Text Zelno");
  // These are the picture, whose name the second copy has taken, and the first copy, which was
  // left behind above.
  EXPECT_EQ(FilesIn(folder), 2);
}

TEST(ReplacedFile, ASaveRefusesAFileThatIsNoLongerThere) {
  struct Case {
    std::string_view name;
    Blob bytes;
    std::string_view path;
    std::string_view make;  ///< Empty to remove the whole file.
  };
  // For the TIFF, "Abcd" is as long as the "Acme" it replaces, while "Acme Corporation" needs more
  // room. Together with the removals, the cases send the save down different ways, and each must
  // notice that the file is gone.
  const Case kCases[] = {
      {"TIFF, same size", Photo(), kMake, "Abcd"},
      {"TIFF, growing", Photo(), kMake, "Acme Corporation"},
      {"TIFF, removed", Photo(), "/", ""},
      {"JPEG, same size", SampleJpeg(), kJpegMake, "Abcde"},
      {"JPEG, removed", SampleJpeg(), "/", ""},
  };
  for (const Case& test : kCases) {
    for (const bool deleted : {false, true}) {
      SCOPED_TRACE(testing::Message() << test.name << (deleted ? ", deleted" : ", replaced"));
      const TempFolder folder;
      const fs::path path = folder.Add("photo", test.bytes);
      const Document photo = Document::ByPath(path);
      if (deleted) {
        fs::remove(path);
      } else {
        // The rename puts another file under the name while the root still has the old one open,
        // so the path no longer leads to what the root has read.
        fs::rename(folder.Add("other", "another program's"), path);
      }
      // The edit itself must succeed in either case; it is the save that has to refuse.
      Must(test.make.empty() ? photo.Remove(test.path) : photo.Set(test.path, Text(test.make)));
      EXPECT_EQ(photo.Save(), ResultFileOperationFailed);
      // After a deletion the first operand must be false, as the save may not bring the file back.
      // After a replacement the second must be true, as the other program's bytes have to stay.
      EXPECT_EQ(deleted ? fs::exists(path) : ReadFile(path) == "another program's", !deleted);
    }
  }
}

}  // namespace
}  // namespace cux::test
