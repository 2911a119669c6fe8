#include <gtest/gtest.h>

#include <future>
#include <latch>

#include "proof/tree_walk.h"
#include "support/files.h"

namespace cux::test {
namespace {

/// Reads a file of its own on disk, saves it twice, and returns what that leaves.
Blob Edited(const Subject& subject) {
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("file", subject.bytes);
  const Document file = Document::ByPath(path);
  // Rebuilds go through temporary files, whose names the threads must not share.
  Ref<CuxBaseParseConfig_i> config;
  if (Succeeded(file.Root().QueryInterface(CuxBaseParseConfig_i::kIid, config.PutVoid()))) {
    Must(config->SetConfig(kConfigWorkStoreThreshold, Long(1).Get()));
  }
  EXPECT_FALSE(ReadLeaves(file.Parser()).empty());
  for (const Edits* edits : {&subject.growing, &subject.later}) {
    for (const Edit& edit : *edits) Must(edit.ApplyTo(file.Parser()));
    Must(file.Save());
  }
  return ReadFile(path);
}

// CTest gives each test a process of its own, so these threads are the library's first users.
TEST(Threads, EachOnItsOwnFilesGetWhatOneAloneGets) {
  constexpr std::size_t kThreads = 8;
  const std::vector<Subject> subjects = Fixtures();
  std::latch start(kThreads);
  const auto work = [&](std::size_t first) {
    std::vector<Blob> results(subjects.size());
    start.arrive_and_wait();
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const std::size_t index = (first + i) % subjects.size();
      results[index] = Edited(subjects[index]);
    }
    return results;
  };

  // Two by two, so that both the same and different formats meet.
  std::vector<std::future<std::vector<Blob>>> threads;
  for (std::size_t i = 0; i < kThreads; ++i) {
    threads.push_back(std::async(std::launch::async, work, i / 2 * 4));
  }
  for (const auto& thread : threads) thread.wait();

  std::vector<Blob> alone;
  for (const Subject& subject : subjects) alone.push_back(Edited(subject));
  for (auto& thread : threads) EXPECT_TRUE(thread.get() == alone);
}

}  // namespace
}  // namespace cux::test
