/*
 * Edits files on disk through the library, saves them, and compares what was not edited with the
 * original: the metadata leaves, and the pictures as outside tools see them. The fixtures must
 * pass outright. For files from the folder that CUX_SAMPLES names, the same checks run with their
 * failures intercepted, so that a file ends up as an outcome in a printed tally; there a refusal
 * is acceptable, but a change or an unfinished check is not. Another test feeds that reporting
 * with samples of known outcome.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "proof/tree_walk.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

/// Edits a copy of the subject on disk and saves it twice on one root, and checks after each save
/// that nothing but the edited values has changed.
class RoundTrip {
 public:
  RoundTrip(const Subject& subject, const Edits& first_edits)
      : subject_(subject), first_edits_(first_edits), path_(folder_.Add("file", subject.bytes)) {}

  /// Empty when all went through, or else the step that was refused and its code.
  std::string Run() {
    // A refusal is returned as text and not raised as a failure, so the caller decides: for a
    // fixture any text fails the test, for a sample it becomes the outcome.
    if (const Result result = Document::TryOpen(subject_.bytes); Failed(result)) {
      return Refusal("open", result);
    }
    const Document original(subject_.bytes);
    EXPECT_TRUE(original.SavedCopy() == subject_.bytes) << "an unedited copy differs";
    leaves_ = ReadLeaves(original.Parser());

    const Document file = Document::ByPath(path_);
    const std::string refusal = EditAndSave(file, first_edits_);
    if (!refusal.empty()) return refusal;
    // Once the first round went through, a refusal of the second is a failure, and a sample then
    // counts as changed and not as refused.
    EXPECT_EQ(EditAndSave(file, subject_.later), "") << "the second time";
    return "";
  }

  bool ComparedPictures() const { return !pictures_.empty(); }

 private:
  static std::string Refusal(const std::string& step, Result result) {
    return step + ": " + ResultName(result);
  }

  std::string EditAndSave(const Document& file, const Edits& edits) {
    const Blob before = ReadFile(path_);
    for (const Edit& edit : edits) {
      if (const Result result = edit.ApplyTo(file.Parser()); Failed(result)) {
        return Refusal("edit", result);
      }
      // The edits of both rounds pile up here, so the second save is also checked for the values
      // of the first round, and `Differences` gets them all along with the leaves of the original.
      done_.push_back(edit);
    }
    // The copy is made while the edits are still pending: it must leave the file alone, and it
    // predicts both the code and the bytes of the save that follows.
    const auto copy = MemoryStream();
    const Result copied = file.Root().Save(copy.Get());
    EXPECT_TRUE(ReadFile(path_) == before) << "the file changed before it was saved";

    const Result saved = file.Save();
    const Blob after = ReadFile(path_);
    EXPECT_EQ(saved, copied);
    if (Failed(saved)) {
      EXPECT_TRUE(after == before) << "a refused save changed the file";
      return Refusal("save", saved);
    }
    EXPECT_TRUE(after == ContentOf(*copy)) << "the copy differs from the saved file";
    // Taken from the original bytes only after a save has succeeded, so a refused file costs no
    // run of the tools. An empty result means that no picture was found, which `ComparedPictures`
    // passes on.
    if (pictures_.empty()) pictures_ = subject_.pictures(subject_.bytes);
    ExpectNothingLost(after);
    return "";
  }

  void ExpectNothingLost(const Blob& saved) const {
    const Document reopened(saved);
    for (const Edit& edit : done_) EXPECT_TRUE(edit.ShowsIn(reopened)) << edit.path;
    EXPECT_EQ(Differences(leaves_, ReadLeaves(reopened.Parser()), done_), "");
    EXPECT_TRUE(subject_.pictures(saved) == pictures_) << "the pictures differ";
  }

  const Subject& subject_;
  const Edits& first_edits_;
  // Must stay above `path_`, whose initializer calls `folder_.Add`; members are initialized in the
  // order of their declaration.
  TempFolder folder_;
  std::filesystem::path path_;
  Leaves leaves_;
  Blob pictures_;
  Edits done_;
};

class RoundTrips : public testing::TestWithParam<Subject> {};

TEST_P(RoundTrips, LoseNothing) {
  for (const Edits* edits : {&GetParam().same_size, &GetParam().growing}) {
    RoundTrip trip(GetParam(), *edits);
    EXPECT_EQ(trip.Run(), "");
    EXPECT_TRUE(trip.ComparedPictures());
  }
}

INSTANTIATE_TEST_SUITE_P(, RoundTrips, testing::ValuesIn(Fixtures()),
                         testing::PrintToStringParamName());

/// The last line of a failure's message, which says what differs where one was given.
std::string Reason(const testing::TestPartResult& failure) {
  std::string message = failure.message();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  // Without a newline `rfind` gives npos, and npos + 1 wraps to 0, so a message of one line is
  // returned whole.
  return message.substr(message.rfind('\n') + 1);
}

/// What became of a sample: "saved", "refused at" a step, or "changed" with the first difference
/// that the checks found. Nothing that the checks find is reported as a failure of its own.
std::string OutcomeOf(const Subject& sample) {
  testing::TestPartResultArray failures;
  std::string outcome;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    try {
      RoundTrip trip(sample, sample.growing);
      const std::string refusal = trip.Run();
      outcome = !refusal.empty()          ? "refused at " + refusal
                : trip.ComparedPictures() ? "saved"
                                          : "saved, but no tool finds a picture in them";
    } catch (const std::exception& error) {
      outcome = std::string("not checked, for the check failed: ") + error.what();
    }
  }
  // A recorded failure outranks the outcome: a file that was refused, or whose check threw, is
  // still "changed" if an expectation failed before that.
  return failures.size() == 0 ? outcome : "changed: " + Reason(failures.GetTestPartResult(0));
}

TEST(Samples, EachIsReportedAsSavedRefusedOrChanged) {
  const Blob jpeg = SmallJpeg(ExifSegment(BuildTiff({WithCameraTags()})));
  Subject changing = ForeignSubject("changing", jpeg);
  // Gives "0" for the original and "1" for the saved file, so the pictures differ whatever the
  // save did.
  changing.pictures = [count = 0](const Blob&) mutable { return std::to_string(count++); };
  const std::pair<Subject, std::string> samples[] = {
      {ForeignSubject("plain", jpeg), "saved"},
      {ForeignSubject("without scan", jpeg.substr(0, jpeg.find(Be16(0xFFDA)))),
       "saved, but no tool finds a picture in them"},
      {ForeignSubject("text", "no picture"), "refused at open: ResultNotSupported"},
      {changing, "changed: the pictures differ"},
  };
  for (const auto& [sample, outcome] : samples) EXPECT_EQ(OutcomeOf(sample), outcome);
}

TEST(Samples, AreSavedWithoutLossOrRefusedUntouched) {
  const char* folder = std::getenv("CUX_SAMPLES");
  if (!folder) GTEST_SKIP() << "CUX_SAMPLES names no folder of JPEG, TIFF and bitmap files";

  std::map<std::string, std::set<std::string>> outcomes;
  std::size_t changed = 0;  // or not checked
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    const Subject sample = ForeignSubject(entry.path().filename(), ReadFile(entry.path()));
    const std::string outcome = OutcomeOf(sample);
    if (outcome.starts_with("not checked")) ++changed;
    if (outcome.starts_with("changed")) {
      ++changed;
      // The reason moves behind the file's name, so that changed files share one heading:
      // "changed: the pictures differ" is listed as "x.tif: the pictures differ".
      outcomes["changed"].insert(sample.name + ": " + outcome.substr(outcome.find(": ") + 2));
    } else {
      outcomes[outcome].insert(sample.name);
    }
  }

  for (const auto& [outcome, names] : outcomes) {
    std::cout << names.size() << ' ' << outcome << '\n';
    if (outcome == "saved") continue;
    for (const std::string& name : names) std::cout << "    " << name << '\n';
  }
  EXPECT_TRUE(outcomes.contains("saved"));
  EXPECT_EQ(changed, 0U) << "files were changed or not checked; they are listed above";
}

}  // namespace
}  // namespace cux::test
