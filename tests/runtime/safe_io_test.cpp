/*
 * Tests the stream helpers from the bottom up: reads and copies of an exact length, the choice of
 * a work stream, changes staged over a source, and the writer that carries them into it. Faults
 * are set through the members of a FaultyStream, whose content and counts are then checked.
 * ParserBoundary gives the outcome of a lambda as a result code. Several tests call the same
 * SourceWriter again after a failure, because what it remembers of that failure decides whether it
 * may go on.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/io/source_writer.h"
#include "runtime/io/stream_io.h"
#include "runtime/io/work_stream.h"
#include "runtime/streams/memory_stream.h"
#include "support/client.h"
#include "support/faulty_stream.h"

namespace cux::test {
namespace {

TEST(ExactIo, ShortDataIsAFailureOnEveryKindOfStream) {
  FaultyStream file("0123");
  const Ref<CuxStream_i> memory = MemoryStream("0123");
  for (CuxStream_i* stream : {static_cast<CuxStream_i*>(&file), memory.Get()}) {
    // Of the four bytes, the first range runs one past the end, the second starts at the end and
    // the third beyond it. The last asks for a length so large that it must be found to be bad
    // data, and not end as a failed allocation.
    for (const auto& range : {std::pair<u64, u64>{2, 3}, {4, 1}, {9, 1}, {0, u64{1} << 40}}) {
      EXPECT_EQ(ParserBoundary([&] { ReadRange(*stream, range.first, range.second); }),
                ParseResultBadData);
      EXPECT_EQ(
          ParserBoundary([&] { CopyRange(*stream, range.first, range.second, *MemoryStream()); }),
          ParseResultBadData);
    }
    // Nothing read at the very end is not short data.
    EXPECT_EQ(ReadRange(*stream, 4, 0), Bytes());
  }
}

TEST(ExactIo, AnObjectIsCopiedAsFarAsItIsAStream) {
  const auto copy = MemoryStream();
  // Cut to 32 bits, this length would be 1 and a single byte would be copied. Unlike CopyRange,
  // this copy takes the end of the source as its end and not as a failure.
  CopyObjectToStream(*copy, *MemoryStream("0123"), (u64{1} << 32) + 1);
  EXPECT_EQ(ContentOf(*copy), "0123");
  EXPECT_EQ(ParserBoundary([&] { CopyObjectToStream(*copy, *Long(1), 1); }), ResultNoInterface);
  // A stream that takes a part of each write is given the rest.
  FaultyStream stingy;
  // Four bytes then take at least two writes, such as three and one.
  stingy.max_write = 3;
  EXPECT_EQ(ParserBoundary([&] { CopyObjectToStream(stingy, *MemoryStream("0123"), 4); }),
            ResultOk);
  EXPECT_EQ(stingy.content, "0123");
}

TEST(WorkStream, ThresholdChoosesTheKind) {
  using enum WorkStreamKind;
  // Without a value the threshold is 0xC800000 bytes, which is 200 MiB. A size equal to the
  // threshold already goes to a file, with the default as with a given one.
  EXPECT_EQ(ChooseWorkStreamKind(0xC800000 - 1, nullptr), Memory);
  EXPECT_EQ(ChooseWorkStreamKind(0xC800000, nullptr), TemporaryFile);
  EXPECT_EQ(ChooseWorkStreamKind(9, Long(10).Get()), Memory);
  EXPECT_EQ(ChooseWorkStreamKind(10, Scalar(VariantType::ULongLong, 10).Get()), TemporaryFile);
  // The type is what is refused here: the number is the same 10 that is accepted above as a Long
  // and as a ULongLong.
  EXPECT_EQ(ParserBoundary([] { ChooseWorkStreamKind(1, Short(10).Get()); }),
            ParseResultBadValueType);
}

TEST(StagedStream, EndsUpLikeAFileGivenTheSameWrites) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    // A seed of 0 gives this generator the same sequence as a seed of 1, so counting from 1 keeps
    // the rounds different.
    std::minstd_rand random(seed + 1);
    FaultyStream source(Pattern(60));
    FaultyStream model(Pattern(60));
    const auto staged = MakeObject<StagedStream>(source);
    for (int step = 0; step < 8; ++step) {
      // Positions reach 89 while the streams start with 60 bytes, so some steps write or resize
      // past the end.
      const u64 position = random() % 90;
      const Blob bytes = Pattern(random() % 25, seed + step);
      for (CuxStream_i* stream : std::initializer_list<CuxStream_i*>{staged.Get(), &model}) {
        // The length also picks the operation: 0, 5, 10, 15 and 20 resize to `position`, and the
        // other lengths write there.
        bytes.size() % 5 == 0 ? ResizeTo(*stream, position)
                              : WriteExactAt(*stream, position, AsBytes(bytes));
      }
    }
    ASSERT_EQ(ContentOf(*staged), model.content) << seed;
    // Until Apply, the source must not have seen a single write.
    ASSERT_EQ(source.writes, 0);
    SourceWriter().Apply(*staged);
    ASSERT_EQ(source.content, model.content) << seed;
  }
}

TEST(SourceWriter, AppliesOnlyWhatDiffersAndTakesItBackOnFailure) {
  // The growth, then one write from the first change to the last.
  for (u64 failing = 0; failing <= 2; ++failing) {
    FaultyStream source("0123456789");
    // Writes are counted from 0: the growth fails first, then the overwrite, and with 2 neither
    // does.
    source.failing_write = failing;
    const auto staged = MakeObject<StagedStream>(source);
    WriteExactAt(*staged, 0, AsBytes("0a2"));
    WriteExactAt(*staged, 7, AsBytes("7b9cd"));
    SourceWriter writer;
    const Result result = ParserBoundary([&] { writer.Apply(*staged); });
    EXPECT_EQ(result, failing < 2 ? ResultWriteFailed : ResultOk);
    EXPECT_EQ(source.content, failing < 2 ? "0123456789" : "0a234567b9cd");
    // The old content is back after either failure, so the writer may still be used.
    EXPECT_NO_THROW(writer.RequireIntact());
    // The growth adds "cd", which is 2 bytes. The change runs from the "a" at 1 to the "b" at 8,
    // which makes 8 with the equal bytes between them.
    EXPECT_TRUE(failing < 2 || source.bytes_written == 2 + 8);
  }
}

TEST(SourceWriter, WritesChangesThatLieFarApartOneByOne) {
  // The two changed bytes lie exactly this far apart, which is already too far to be joined: two
  // writes of one byte each, and nothing between them is rewritten.
  const u64 apart = SourceWriter::kJoinedSpan;
  FaultyStream source(Blob(apart + 1, '0'));
  const auto staged = MakeObject<StagedStream>(source);
  WriteExactAt(*staged, 0, AsBytes("a"));
  WriteExactAt(*staged, apart, AsBytes("b"));
  SourceWriter().Apply(*staged);
  EXPECT_EQ(source.writes, 2U);
  EXPECT_EQ(source.bytes_written, 2U);
}

TEST(SourceWriter, GrowsTheFileBeforeItChangesIt) {
  const auto store = MemoryStream("abcdefgh");
  FaultyStream source("01234");
  SourceWriter writer;
  const auto replace = [&](u64 length) {
    return ParserBoundary([&] { writer.Replace(source, 1, *store, length); });
  };
  source.max_size = 7;
  // Eight bytes from position 1 would end at 9, past the limit of 7. As the growth comes first, it
  // fails before any old byte is changed.
  EXPECT_EQ(replace(8), ResultWriteFailed);
  EXPECT_EQ(source.content, "01234");
  // Six bytes end at exactly 7 and fit. The two bytes below end at 3, and what lay behind them is
  // cut off.
  EXPECT_EQ(replace(6), ResultOk);
  EXPECT_EQ(source.content, "0abcdef");
  EXPECT_EQ(replace(2), ResultOk);
  EXPECT_EQ(source.content, "0ab");
}

TEST(SourceWriter, PutsBackWhatAHalfDoneOverwriteHasChanged) {
  const Blob original = Pattern(1'000'000);
  FaultyStream source(original);
  const Ref<CuxStream_i> store = CreateWorkStream(WorkStreamKind::TemporaryFile, 0);
  WriteZeros(*store, 1'000'000);
  // The write before this one goes through, so part of the source has changed when the failure
  // comes. The fault strikes once, which lets the second attempt succeed.
  source.failing_write = 1;
  SourceWriter writer;
  const auto replace = [&] { writer.Replace(source, 0, *store, 1'000'000); };
  EXPECT_EQ(ParserBoundary(replace), ResultWriteFailed);
  EXPECT_TRUE(source.content == original);
  EXPECT_EQ(ParserBoundary(replace), ResultOk);
  EXPECT_TRUE(source.content == Blob(1'000'000, '\0'));
}

TEST(SourceWriter, RefusesToGoOnAfterAnOverwriteThatCannotBeTakenBack) {
  FaultyStream source(Pattern(1000));
  const Ref<CuxStream_i> store = MemoryStream(Blob(1000, 'z'));
  source.failing_write = 0;
  // The first write fails and this one, needed to put the old bytes back, fails too. The content
  // is then unknown, and a further call must be refused with another code.
  source.killing_write = 1;
  SourceWriter writer;
  const auto replace = [&] { writer.Replace(source, 0, *store, 1000); };
  EXPECT_EQ(ParserBoundary(replace), ResultWriteFailed);
  EXPECT_EQ(ParserBoundary(replace), ParseResultNotOpened);
}

/// Takes the first byte of a write and then fails, without telling of that byte.
class SilentlyTornStream : public CuxMemoryStream {
 public:
  Result Write(const void* buffer, u64 /*count*/, u64* /*bytes_written*/) override {
    // One byte does reach the stream, but the count is left unset, so the caller cannot learn of
    // it.
    Ignore(CuxMemoryStream::Write(buffer, 1, nullptr));
    return ResultWriteFailed;
  }
};

TEST(SourceWriter, DoesNotTrustTheCountOfAFailedWrite) {
  const Ref<CuxMemoryStream_i> source = MakeObject<SilentlyTornStream>();
  Must(source->SetSize(4));
  SourceWriter writer;
  const auto replace = [&] { writer.Replace(*source, 0, *MemoryStream("abcd"), 4); };
  EXPECT_EQ(ParserBoundary(replace), ResultWriteFailed);
  // Putting the old bytes back goes through the same torn Write. A writer that took the failed
  // write to have changed nothing would wrongly go on here.
  EXPECT_EQ(ParserBoundary(replace), ParseResultNotOpened);
}

}  // namespace
}  // namespace cux::test
