// How a save over the source reaches it: in as few writes as the format allows, and whole even
// where the stream takes only a part of each write.

#include <gtest/gtest.h>

#include "proof/subjects.h"
#include "support/faulty_stream.h"

namespace cux::test {
namespace {

using namespace std::string_view_literals;

/// Opens `source`, makes `edits` and saves over it.
Result EditAndSave(FaultyStream& source, const Edits& edits) {
  const Document file{Ref<CuxStream_i>(&source)};
  for (const Edit& edit : edits) Must(edit.ApplyTo(file.Parser()));
  return file.Save();
}

/// TIFF data of its own switches to new directories with a write of their pointer.
bool SwitchesToNewBytes(const Subject& subject) {
  return subject.bytes.starts_with("II*") || subject.bytes.starts_with("MM\0*"sv);
}

class Writes : public testing::TestWithParam<Subject> {};

TEST_P(Writes, AStreamThatTakesAFewBytesAtATimeGetsThemAll) {
  const Subject& subject = GetParam();
  for (const Edits* edits : {&subject.same_size, &subject.growing}) {
    FaultyStream whole(subject.bytes);
    FaultyStream stingy(subject.bytes);
    stingy.max_write = 7;
    const Result result = EditAndSave(whole, *edits);
    EXPECT_EQ(EditAndSave(stingy, *edits), result);
    EXPECT_TRUE(stingy.content == whole.content);
  }
}

TEST_P(Writes, ASameSizeSaveInSeveralPlacesIsOneWrite) {
  const Subject& subject = GetParam();
  if (SwitchesToNewBytes(subject)) GTEST_SKIP() << "saved by a switch";
  FaultyStream source(subject.bytes);
  ASSERT_EQ(EditAndSave(source, subject.same_size), ResultOk);
  // A first edit of IPTC makes it UTF-8, which takes a dataset more.
  if (source.content.size() != subject.bytes.size()) GTEST_SKIP() << "the file grows";
  EXPECT_EQ(source.writes, 1U);
}

INSTANTIATE_TEST_SUITE_P(, Writes, testing::ValuesIn(Fixtures()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace cux::test
