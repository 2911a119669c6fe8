#include "crash/file_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "crash/power_cut.h"
#include "support/files.h"

// The rig must fail a replacement that a power cut can break, and pass one that it cannot, or what
// it says of the library's saves means nothing.

namespace cux::test {
namespace {

struct Recipe {
  std::string name;
  bool unnamed;  ///< Made without a name and linked in, instead of made under a temporary name.
  bool syncs_file;
};

void PrintTo(const Recipe& recipe, std::ostream* out) { *out << recipe.name; }

/// Writes `bytes` beside `target` and renames them over it, as a careful program does.
void ReplaceByHand(const std::filesystem::path& target, const Blob& bytes, const Recipe& recipe) {
  const std::filesystem::path folder = target.parent_path();
  const std::filesystem::path temporary = folder / "new.tmp";
  const int file = recipe.unnamed ? ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600)
                                  : ::open(temporary.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (file < 0) return;
  const std::size_t half = bytes.size() / 2;
  if (::pwrite(file, bytes.data(), half, 0) == static_cast<ssize_t>(half) &&
      ::pwrite(file, bytes.data() + half, bytes.size() - half, static_cast<off_t>(half)) ==
          static_cast<ssize_t>(bytes.size() - half) &&
      (!recipe.syncs_file || ::fsync(file) == 0)) {
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(file);
    if ((!recipe.unnamed || ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, temporary.c_str(),
                                     AT_SYMLINK_FOLLOW) == 0) &&
        ::rename(temporary.c_str(), target.c_str()) == 0) {
      const int listing = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(listing);
      ::close(listing);
    }
  }
  ::close(file);
  ::unlink(temporary.c_str());
}

class FileCallsTest : public testing::TestWithParam<Recipe> {
 protected:
  const Blob old_ = Pattern(700, 1);
  const Blob new_ = Pattern(1500, 2);
  TempFolder folder_;
  std::filesystem::path target_ = folder_.Add("photo", old_);
};

TEST_P(FileCallsTest, TellWhetherAReplacementSurvivesAPowerCut) {
  const FileId original = IdOf(target_);
  std::vector<FileCall> journal;
  {
    const FileCalls calls(folder_.Path());
    ReplaceByHand(target_, new_, GetParam());
    // What lies elsewhere passes unwatched.
    const TempFolder elsewhere;
    WriteFile(elsewhere / "other", "other");
    journal = calls.Journal();
  }
  ASSERT_EQ(ReadFile(target_), new_);
  std::vector<std::string> functions;
  for (const FileCall& call : journal) functions.push_back(call.function);
  std::vector<std::string> expected = {"open", "pwrite", "pwrite"};
  if (GetParam().syncs_file) expected.push_back("fsync");
  if (GetParam().unnamed) expected.push_back("linkat");
  expected.insert(expected.end(), {"rename", "fsync", "unlink"});
  EXPECT_EQ(functions, expected);

  bool all_whole = true;
  for (std::size_t n = 0; n <= journal.size(); ++n) {
    for (const DiskState& state : PowerCutStates("photo", IdOf(folder_.Path()), original, old_,
                                                 std::span(journal).first(n))) {
      all_whole = all_whole && (state.bytes == old_ || state.bytes == new_);
    }
  }
  EXPECT_EQ(all_whole, GetParam().syncs_file);
}

TEST_P(FileCallsTest, LetAKilledReplacementChangeNothing) {
  for (std::size_t n = 0;; ++n) {
    // A killed process leaves what it made.
    std::filesystem::remove(folder_ / "new.tmp");
    WriteFile(target_, old_);
    const FileCalls calls(folder_.Path(), {.kill_at = n});
    ReplaceByHand(target_, new_, GetParam());
    const Blob left = ReadFile(target_);
    const std::vector<FileCall> journal = calls.Journal();
    const auto rename = std::ranges::find(journal, "rename", &FileCall::function);
    // The rename is the switch; the kill stops the calls from its own on.
    const bool switched = rename != journal.end() && rename->done;
    const auto reached = static_cast<std::size_t>(rename - journal.begin());
    EXPECT_EQ(switched, rename != journal.end() && reached < n) << n;
    EXPECT_TRUE(left == (switched ? new_ : old_)) << n;
    if (!calls.HasStruck()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(, FileCallsTest,
                         testing::Values(Recipe{"Named", false, true},
                                         Recipe{"Unnamed", true, true},
                                         Recipe{"NamedWithoutSync", false, false}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace cux::test
