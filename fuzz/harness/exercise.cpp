/*
 * Runs one input: opens the same bytes twice, plays the same edits on both, and checks the saves
 * against each other and against what was read. Walk turns the reader's tree into a survey, which
 * serves first to choose paths and later as the list of values that a save must hold. All of this
 * happens in the constructor of Twins. Once unpredictable_ is set it stays set, and the stricter
 * comparisons are left out from then on.
 */
#include "harness/exercise.h"

#include <algorithm>

#include "harness/borrowed_bytes.h"
#include "harness/editor.h"
#include "harness/finding.h"
#include "harness/leeway.h"
#include "harness/open_file.h"
#include "harness/xmp_packets.h"
#include "runtime/value/values.h"

namespace cux::fuzz {
namespace {

using test::Blob;

constexpr int kMaxRounds = 3;
/// Under the sanitizers, a round on more XMP than this takes seconds.
constexpr std::size_t kMaxSizeToGoOn = 160'000;
constexpr std::size_t kTracedBytes = 24;

/// The bits of a script's first byte.
enum Option : u8 { kInMemory = 1, kProbeEverything = 2, kSaveUnedited = 4 };

// The results are dropped. What counts is that the reader has made these calls and the twin has
// not, so a side effect on the file would show when their saves are compared.
void ProbeEverything(CuxRootBlockParse_i& root, const Survey& survey) {
  for (const Reading& reading : survey) Probe(root, reading.path);
  ProbeWhole(root);
  root.GetFileFormat();
  root.GetFileKind();
  root.GetModelId();
  root.GetDetectedFileType();
}

std::string Difference(const std::optional<Blob>& a, const std::optional<Blob>& b) {
  if (!a || !b) return "Only one is refused.";
  // The mismatch stops at the end of the shorter one: for "abc" and "abcde" it is 3, and the first
  // excerpt is empty.
  const auto first = std::ranges::mismatch(*a, *b).in1 - a->begin();
  Trace("One has", Widened(a->substr(first, kTracedBytes)), "");
  Trace("The other has", Widened(b->substr(first, kTracedBytes)), "");
  return "Sizes " + std::to_string(a->size()) + " and " + std::to_string(b->size()) +
         ", apart from byte " + std::to_string(first) + " on.";
}

void ExpectSame(const std::optional<Blob>& a, const std::optional<Blob>& b,
                std::string_view promise) {
  // Two refusals are equal and pass. The difference is worked out only on failure, as it traces
  // and searches both contents.
  if (a != b) Expect(false, promise, Difference(a, b));
}

/// Every value of `survey` must be in `saved`.
void ExpectValuesIn(const OpenFile& saved, const Survey& survey, std::string_view promise) {
  CuxRootBlockParse_i& file = saved.Root();
  for (const Reading& reading : survey) {
    // An empty reading has nothing to compare; ForgetBorrowedValues clears values to have them
    // skipped here.
    if (reading.value.empty()) continue;
    const Ref<CuxVariant_i> value = NewVariant();
    const Result result = file.GetValue(reading.path.c_str(), value.Get());
    const std::string found = Fingerprint(*value);
    // The exceptions are asked only when the fingerprints differ.
    if (found == reading.value || MayBecome(reading, *value, file)) continue;
    if (LiesInCutImage(reading, survey) || IsKeptSegment(reading, saved.Content())) continue;
    Expect(false, promise,
           Printable(reading.path) + ": " + ResultName(result) + ". " +
               Difference(reading.value, found));
  }
}

/// Two roots of one file that get the same edits. The reader reads everything between them, and
/// saves to a target first; the twin gets only the accepted edits, and loads only what they need.
class Twins {
 public:
  // The follower is made before any edit, so both scripts start at the same byte. The editor is
  // held by reference and must outlive this object.
  Twins(std::string_view file, u8 options, Editor& editor)
      : reader_(file, options & kInMemory ? OpenFile::Medium::Memory : OpenFile::Medium::File),
        twin_(file),
        editor_(editor),
        twin_editor_(editor.Follower()) {
    Expect(Failed(reader_.OpenResult()) == Failed(twin_.OpenResult()), "any stream opens alike");
    if (Failed(reader_.OpenResult())) return;

    survey_ = Walk(reader_.Root());
    if (options & kProbeEverything) ProbeEverything(reader_.Root(), survey_);
    unpredictable_ = HasReadWideXmp(reader_.Root(), file);
    if (options & kSaveUnedited && !unpredictable_) SaveUnedited();
    // This is added only after the unedited save, so a file with special XMP must still pass that
    // check.
    unpredictable_ |= HasSpecialXmp(file);
    for (int round = 0; round < kMaxRounds && !editor_.AtEnd(); ++round) {
      EditAndSave();
      // Removing "/" leaves no file to go on with.
      if (reader_.Content().empty() || reader_.Content().size() > kMaxSizeToGoOn) break;
    }
  }

 private:
  void SaveUnedited() {
    constexpr std::string_view kPromise = "an unedited file is saved as it is";
    const std::optional<Blob> copy = reader_.SaveToTarget();
    // A refused save is accepted here; only a copy that differs needs a closer look.
    if (!copy || *copy == reader_.Content()) return;
    const OpenFile reopened(*copy);
    // Correcting the offset changes bytes, so in that case the values are compared instead of the
    // files.
    if (Succeeded(reopened.OpenResult()) &&
        CorrectsTrailerOffset(reader_.Root(), reopened.Root())) {
      ExpectValuesIn(reopened, survey_, kPromise);
    } else {
      ExpectSame(copy, reader_.Content(), kPromise);
    }
  }

  void EditAndSave() {
    // The reader goes first, since the twin's editor looks up whether the reader's edit was
    // refused. Both choose from the same survey, which is renewed only after the two rounds.
    editor_.EditRound(reader_.Root(), survey_);
    Trace("Twin", u"", "");
    twin_editor_.EditRound(twin_.Root(), survey_);
    const Survey before = std::exchange(survey_, Walk(reader_.Root()));
    // Edits holds those of earlier rounds as well, not just the ones made now.
    unpredictable_ |= ChangesStructure(editor_.Edits(), before, survey_) ||
                      LacksRawImageOffset(reader_.Root()) || HasTangledTrailer(before);

    // The copy is saved while the source still has its old content; afterwards the source is
    // overwritten.
    const std::optional<Blob> copy = reader_.SaveToTarget();
    const std::optional<Blob> saved = reader_.SaveOverSource();
    ExpectSame(copy, saved, "both kinds of save give the same file");
    // The twin saves even when the result is not compared, to stay in step with the reader for the
    // next round.
    const std::optional<Blob> twin = twin_.SaveOverSource();
    if (!unpredictable_) ExpectSame(saved, twin, "reads and refused edits change no save");
    if (!saved) return;

    const OpenFile reopened(*saved);
    if (unpredictable_) {
      // The values are not checked, but the saved file is still read through.
      if (Succeeded(reopened.OpenResult())) Walk(reopened.Root());
      return;
    }
    Expect(Succeeded(reopened.OpenResult()), "a saved file opens again",
           ResultName(reopened.OpenResult()));
    if (UncoversTrailer(survey_, reopened.Root())) return;
    // This empties values in survey_ itself, for both checks below. The paths remain, so the next
    // round can still choose them.
    ForgetBorrowedValues(reopened.Root(), *saved, survey_);
    ExpectValuesIn(reopened, survey_, "a save writes what the tree holds");
    // The same root is read again after its file was overwritten, without a new open.
    ExpectValuesIn(reader_, survey_, "a root reads on after a save");
  }

  OpenFile reader_;
  OpenFile twin_;
  Editor& editor_;
  Editor twin_editor_;
  Survey survey_;
  /// The file is such that only the promises of OpenFile, and that both saves agree, still hold.
  bool unpredictable_ = false;
};

}  // namespace

void ExerciseFile(std::string_view file, Script script, KnownPaths known) {
  // The options use up the first byte before the editor copies the script, so edits start from the
  // second.
  const u8 options = script.Byte();
  Editor editor(script, known);
  const Twins twins(file, options, editor);
  // The twins still exist here, so kept objects are edited after the last save but before the
  // files are let go. Only the reader's objects are edited, not those the twin's editor kept.
  editor.EditKeptObjects();
}

}  // namespace cux::fuzz
