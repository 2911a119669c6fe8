#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <set>

#include "proof/allocation_fault.h"
#include "proof/other_edits.h"
#include "proof/tree_walk.h"
#include "support/faulty_stream.h"

namespace cux::test {
namespace {

enum class Fault { Read, Write, Measure, FullDisk, Allocation };
enum class Destination { Source, Target };

auto Call(const auto& operation) {
  const LibraryCall call;
  return operation();
}

Leaves LeavesOf(const Blob& file) { return ReadLeaves(Document(file).Parser()); }

/// A subject's file and a target, with one fault lying in wait.
class Rig {
 public:
  Rig(const Subject& subject, Destination destination)
      : source_(subject.bytes), written_(destination == Destination::Source ? source_ : target_) {
    // The streams must not allocate while the library calls them.
    constexpr std::size_t kRoom = 128 << 10;
    written_.content.reserve(kRoom);
  }

  /// `number` counts the calls or allocations, or the bytes that the disk has left.
  void Arm(Fault fault, std::uint64_t number) {
    if (fault == Fault::Read) source_.failing_read = source_.reads + number;
    if (fault == Fault::Write) written_.failing_write = written_.writes + number;
    if (fault == Fault::Measure) written_.failing_measure = written_.measures + number;
    if (fault == Fault::FullDisk) written_.max_size = written_.content.size() + number;
    if (fault == Fault::Allocation) allocation_.emplace(number);
    next_ = number + 1;
  }

  /// A full disk stays full until someone makes room.
  void MakeRoom() {
    was_full_ = was_full_ || written_.max_size != FaultyStream::kNever;
    written_.max_size = FaultyStream::kNever;
  }

  bool HasStruck() const {
    return source_.reads > source_.failing_read || written_.writes > written_.failing_write ||
           written_.measures > written_.failing_measure || was_full_ ||
           (allocation_ && allocation_->HasStruck());
  }

  /// The number at which to arm the next rig.
  std::uint64_t Next() const { return allocation_ ? allocation_->Next() : next_; }

  Answer Open() {
    const auto factory = New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
    const Result result = Call([&] { return factory->ParseStream(&source_, root_.Put()); });
    if (Failed(result)) return {result};
    // This call has no way to fail, but a wrong answer must not stick.
    Call([&] { return root_->GetFileKind(); });
    return {result, std::to_string(root_->GetFileKind())};
  }

  Answer Save() {
    target_.Clear();
    CuxStream_i* target = &written_ == &target_ ? &target_ : nullptr;
    const Result result = Call([&] { return root_->Save(target); });
    return {result, Failed(result) ? "" : written_.content};
  }

  CuxRootBlockParse_i& Root() const { return *root_; }
  /// What a save to another stream gives; empty when that is refused.
  Blob Copy() const {
    const auto copy = MemoryStream();
    return Failed(root_->Save(copy.Get())) ? Blob() : ContentOf(*copy);
  }

  const Blob& Source() const { return source_.content; }

  /// Whether the streams are let go with the root.
  bool Close() {
    root_ = nullptr;
    return source_.references == 0 && target_.references == 0;
  }

 private:
  FaultyStream source_;
  FaultyStream target_;
  FaultyStream& written_;
  Ref<CuxRootBlockParse_i> root_;
  std::optional<AllocationFault> allocation_;
  std::uint64_t next_ = 0;
  bool was_full_ = false;
};

struct Step {
  std::string name;
  std::function<Answer(Rig&)> run;
  bool is_edit = false;
  /// What it gives, and what the source holds afterwards, when nothing fails.
  Answer answer = {};
  Blob source = {};
};

using Steps = std::vector<Step>;

/// Whether a code says that the machine failed, and not that the file lacks something.
bool TellsOfFault(const Step& step, Result result) {
  // A head that cannot be read is of no known format.
  if (result == ResultNotSupported) return step.name == "open";
  return result == ResultReadFailed || result == ResultWriteFailed ||
         result == ResultFileOperationFailed || result == ResultOutOfMemory ||
         result == ParseResultOutOfMemory || result == ParseResultFailed;
}

/// Open, and then the edits of each round and a save.
Steps EditingSteps(std::initializer_list<const Edits*> rounds) {
  Steps steps = {{"open", &Rig::Open}};
  for (const Edits* round : rounds) {
    for (const Edit& edit : *round) {
      steps.push_back(
          {"edit " + edit.path, [&](Rig& rig) { return Answer{edit.ApplyTo(rig.Root())}; }, true});
    }
    steps.push_back({round == *rounds.begin() ? "first save" : "second save", &Rig::Save});
  }
  return steps;
}

/// Open, and list every branch.
Steps ListingSteps(const Subject& subject) {
  Steps steps = {{"open", &Rig::Open}};
  std::vector<std::string> branches;
  ReadLeaves(Document(subject.bytes).Parser(), &branches);
  for (const std::string& path : branches) {
    steps.push_back({"list " + path, [path](Rig& rig) { return AskNames(rig.Root(), path); }});
  }
  return steps;
}

/// The same, and read every leaf.
Steps ReadingSteps(const Subject& subject) {
  Steps steps = ListingSteps(subject);
  for (const auto& leaf : LeavesOf(subject.bytes)) {
    steps.push_back({"get " + leaf.first,
                     [path = leaf.first](Rig& rig) { return AskValue(rig.Root(), path); }});
  }
  return steps;
}

/// Takes a subject through some steps again and again, with the fault one place further each time.
/// A step that fails is tried once more, and the others follow on the same root.
class Sweep {
 public:
  Sweep(const Subject& subject, Destination destination, Steps steps)
      : subject_(subject), destination_(destination), steps_(std::move(steps)) {
    Rig rig(subject_, destination_);
    for (Step& step : steps_) {
      step.answer = step.run(rig);
      step.source = rig.Source();
    }
  }

  /// Spares the steps before `first`. Returns how many faults were injected.
  int Run(Fault fault, std::size_t first = 0) {
    // A byte at a time would only repeat the same refused write.
    const std::uint64_t stride = fault == Fault::FullDisk ? 96 : 0;
    int injected = 0;
    for (std::uint64_t number = 0; !testing::Test::HasFailure(); ++injected) {
      SCOPED_TRACE("fault " + std::to_string(number));
      Rig rig(subject_, destination_);
      const Blob* before = &subject_.bytes;
      for (const Step& step : steps_) {
        if (&step == &steps_[first]) rig.Arm(fault, number);
        if (!Take(step, rig, fault, *before)) break;
        before = &step.source;
      }
      EXPECT_TRUE(rig.Close());
      if (!rig.HasStruck()) break;
      number = rig.Next() + stride;
    }
    return injected;
  }

  /// For steps too many to start anew for each fault: stays on one root, and repeats each step
  /// with the fault one place further until it passes.
  int Insist(Fault fault) {
    Rig rig(subject_, destination_);
    int injected = 0;
    for (const Step& step : steps_) {
      for (std::uint64_t number = 0; !testing::Test::HasFailure(); ++injected) {
        rig.Arm(fault, number);
        const Answer answer = step.run(rig);
        EXPECT_TRUE(answer == step.answer || (rig.HasStruck() && TellsOfFault(step, answer.result)))
            << step.name << ", fault " << number << ": " << ResultName(answer.result);
        if (!rig.HasStruck()) break;
        number = rig.Next();
      }
    }
    return injected;
  }

 private:
  /// Returns whether the root is of further use.
  bool Take(const Step& step, Rig& rig, Fault fault, const Blob& before) {
    const bool struck_before = rig.HasStruck();
    Answer answer = step.run(rig);
    if (answer.result != step.answer.result && !struck_before) {
      rig.MakeRoom();
      EXPECT_TRUE(rig.HasStruck() && TellsOfFault(step, answer.result))
          << step.name << ": " << ResultName(answer.result);
      if (rig.Source() != before) {
        ExpectHalfWrittenFileIsLeftAlone(step, rig, fault);
        return false;
      }
      if (step.is_edit) ExpectEditIsNotHalfDone(step, rig);
      answer = step.run(rig);
    }
    EXPECT_EQ(answer.result, step.answer.result) << step.name;
    EXPECT_TRUE(answer.value == step.answer.value) << step.name << " gives something else";
    EXPECT_TRUE(rig.Source() == step.source) << step.name << " leaves another file";
    return answer == step.answer;
  }

  /// A failed write is taken back, so only a failure to cut the file back, or to find where to put
  /// the old bytes, can change the file without saving it.
  static void ExpectHalfWrittenFileIsLeftAlone(const Step& step, Rig& rig, Fault fault) {
    EXPECT_TRUE(fault == Fault::Measure) << step.name << " failed and changed the file";
    const Blob left = rig.Source();
    EXPECT_EQ(step.run(rig).result, ParseResultNotOpened) << step.name;
    EXPECT_TRUE(rig.Source() == left) << step.name;
  }

  /// A client may give up on an edit that failed and save the others: it is all or nothing,
  /// or else the save is refused.
  void ExpectEditIsNotHalfDone(const Step& step, const Rig& rig) {
    const Blob copy = rig.Copy();
    if (copy.empty() || !checked_copies_.emplace(&step, copy).second) return;
    Rig undisturbed(subject_, destination_);
    for (const Step* earlier = steps_.data(); earlier != &step; ++earlier) {
      earlier->run(undisturbed);
    }
    const Leaves saved = LeavesOf(copy);
    const std::string from_old = Differences(LeavesOf(undisturbed.Copy()), saved, {});
    step.run(undisturbed);
    const std::string from_new = Differences(LeavesOf(undisturbed.Copy()), saved, {});
    EXPECT_TRUE(from_old.empty() || from_new.empty()) << step.name << '\n' << from_old;
  }

  const Subject& subject_;
  Destination destination_;
  Steps steps_;
  std::set<std::pair<const Step*, Blob>> checked_copies_;
};

class Failures : public testing::TestWithParam<Subject> {
 protected:
  /// Both kinds of save, over the source and to a target.
  static int SweepSaves(Fault fault) {
    const Subject& subject = GetParam();
    const auto over_source = [&](const char* kind, const Steps& steps) {
      SCOPED_TRACE(std::string(kind) + ", over the source");
      return Sweep(subject, Destination::Source, steps).Run(fault);
    };
    // The steps before the save are the same as over the source.
    const auto to_target = [&](const char* kind, const Steps& steps) {
      SCOPED_TRACE(std::string(kind) + ", to a target");
      return Sweep(subject, Destination::Target, steps).Run(fault, steps.size() - 1);
    };
    return over_source("same size", EditingSteps({&subject.same_size})) +
           over_source("growing", EditingSteps({&subject.growing, &subject.later})) +
           to_target("same size", EditingSteps({&subject.same_size})) +
           to_target("growing", EditingSteps({&subject.growing}));
  }

  static Sweep Reading() { return {GetParam(), Destination::Source, ReadingSteps(GetParam())}; }

  static void Report(int injected) {
    EXPECT_GT(injected, 0);
    std::cout << injected << " faults injected\n";
  }
};

TEST_P(Failures, OfReads) {
  Sweep listing(GetParam(), Destination::Source, ListingSteps(GetParam()));
  Report(SweepSaves(Fault::Read) + listing.Run(Fault::Read) + Reading().Insist(Fault::Read));
}

TEST_P(Failures, OfWrites) { Report(SweepSaves(Fault::Write)); }

TEST_P(Failures, OfSeeksAndSizes) {
  Report(SweepSaves(Fault::Measure) + Reading().Insist(Fault::Measure));
}

TEST_P(Failures, OfGrowth) { Report(SweepSaves(Fault::FullDisk)); }

TEST_P(Failures, OfAllocations) {
  Report(SweepSaves(Fault::Allocation) + Reading().Insist(Fault::Allocation));
}

TEST_P(Failures, InOtherEdits) {
  int injected = 0;
  for (const Edit& edit : OtherEdits(GetParam().name)) {
    SCOPED_TRACE(edit.path);
    ASSERT_EQ(edit.ApplyTo(Document(GetParam().bytes).Parser()), ResultOk);
    const Edits alone = {edit};
    Sweep sweep(GetParam(), Destination::Source, EditingSteps({&alone}));
    for (const Fault fault : {Fault::Read, Fault::Measure, Fault::Allocation}) {
      injected += sweep.Run(fault, 1);
    }
  }
  Report(injected);
}

// A root would take a null path list for the whole file, and a save would then empty it.
TEST_P(Failures, OfANullPathList) {
  const Document file(GetParam().bytes);
  CuxBaseBlockParse_i& root = file.Parser();
  bool exists = true;
  EXPECT_EQ(root.RemoveAt(nullptr), ParseResultNullArgument);
  EXPECT_EQ(root.SetValueAt(nullptr, Bytes8("x").Get()), ParseResultNullArgument);
  EXPECT_EQ(root.GetValueAt(nullptr, EmptyValue().Get()), ParseResultNullArgument);
  EXPECT_EQ(root.ExistsAt(nullptr, &exists), ParseResultNullArgument);
  EXPECT_FALSE(exists);
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Save(), ResultOk);
  EXPECT_TRUE(file.Content() == GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(, Failures, testing::ValuesIn(Fixtures()),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace cux::test
