/*
 * Saves edited fixtures over real files while a lowered RLIMIT_FSIZE stands in for a full disk. A
 * save with no room to grow, or with one byte too little, must fail and leave the file's bytes
 * alone. The same document, with its edits still pending, must then save once the limit allows it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "proof/subjects.h"
#include "support/files.h"

namespace cux::test {
namespace {

/// Saves over the source while the system lets no file grow beyond `limit` bytes.
Result SaveWithin(const Document& file, rlim_t limit) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit tight = {limit, before.rlim_max};
  // Writing past the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
  // the write fails with an error that the library can report.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  const Result result = file.Save();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  return result;
}

TEST(FullDisk, LeavesARealFileAsItWasUntilThereIsRoom) {
  int grown = 0;
  for (const Subject& subject : Fixtures()) {
    SCOPED_TRACE(subject.name);
    const TempFolder folder;
    const std::filesystem::path path = folder.Add("file", subject.bytes);
    const Document file = Document::ByPath(path);
    for (const Edit& edit : subject.growing) Must(edit.ApplyTo(file.Parser()));
    const Blob expected = file.SavedCopy();
    if (expected.size() <= subject.bytes.size()) continue;

    ++grown;
    for (const std::size_t limit : {subject.bytes.size(), expected.size() - 1}) {
      EXPECT_EQ(SaveWithin(file, limit), ResultWriteFailed);
      EXPECT_TRUE(ReadFile(path) == subject.bytes);
    }
    EXPECT_EQ(SaveWithin(file, expected.size()), ResultOk);
    EXPECT_TRUE(ReadFile(path) == expected);
  }
  EXPECT_GT(grown, 0);
}

}  // namespace
}  // namespace cux::test
