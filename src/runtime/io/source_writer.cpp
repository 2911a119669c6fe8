#include "runtime/io/source_writer.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "runtime/io/stream_io.h"
#include "runtime/io/work_stream.h"
#include "runtime/object/scope_guard.h"
#include "runtime/streams/stream_support.h"

namespace cux {
namespace {

/// Bytes of the source that are to change: as many before as after, in one buffer.
struct Change {
  u64 position;
  Bytes bytes;
  /// When it is written: 0 with most, then each switch in its order, the releases last.
  std::size_t turn = 0;

  u64 Length() const { return bytes.size() / 2; }
  ByteView Before() const { return ByteView(bytes).first(Length()); }
  ByteView After() const { return ByteView(bytes).last(Length()); }
};

/// Compares `after`, the staged result from `start` on, with the source and notes the part that
/// differs. The source is read where it keeps the bytes, and copied only where they change.
void FindChange(CuxStream_i& source, u64 start, ByteView after, std::size_t turn,
                std::vector<Change>& changes) {
  if (after.empty()) return;
  Bytes room;
  const ByteView before = ViewRange(source, start, after.size(), room);
  const auto first = std::ranges::mismatch(before, after);
  if (first.in1 == before.end()) return;
  const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin());
  const ByteView changed_before(first.in1, last.first.base());
  const ByteView changed_after(first.in2, last.second.base());
  Change& change =
      changes.emplace_back(Change{start + static_cast<u64>(first.in1 - before.begin()), {}, turn});
  change.bytes.reserve(2 * changed_before.size());
  change.bytes.assign(changed_before.begin(), changed_before.end());
  change.bytes.insert(change.bytes.end(), changed_after.begin(), changed_after.end());
}

/// Where a range of the order begins or ends, by position.
struct TurnBound {
  u64 position;
  bool ends;
  std::size_t turn;
};

std::vector<TurnBound> TurnBounds(const WriteOrder& order) {
  std::vector<TurnBound> bounds;
  const auto add = [&](const StreamRange& range, std::size_t turn) {
    if (range.length == 0) return;
    bounds.push_back({range.position, false, turn});
    bounds.push_back({range.position + range.length, true, turn});
  };
  for (std::size_t i = 0; i < order.switches.size(); ++i) add(order.switches[i], 1 + i);
  for (const StreamRange& range : order.releases) add(range, 1 + order.switches.size());
  // At one position, the ranges that end come before those that begin.
  std::ranges::sort(bounds, {},
                    [](const TurnBound& bound) { return std::pair(bound.position, !bound.ends); });
  return bounds;
}

/// All that differs within the first `size` bytes, with the changes of one run cut where its turn
/// changes. Where ranges overlap, the later turn counts.
std::vector<Change> FindChanges(StagedStream& staged, u64 size, const WriteOrder& order) {
  const std::vector<TurnBound> bounds = TurnBounds(order);
  CuxStream_i& source = staged.Source();
  // `after` is the staged result from `start` on.
  const auto find = [&](u64 start, ByteView after, std::vector<Change>& changes) {
    const u64 end = start + after.size();
    const auto part = [&](u64 from, u64 to) { return after.subspan(from - start, to - from); };
    std::multiset<std::size_t> open;
    const auto pass = [&](const TurnBound& bound) {
      if (bound.ends) {
        open.erase(open.find(bound.turn));
      } else {
        open.insert(bound.turn);
      }
    };
    const auto turn = [&] { return open.empty() ? 0 : *open.rbegin(); };
    auto bound = bounds.begin();
    for (; bound != bounds.end() && bound->position <= start; ++bound) pass(*bound);
    u64 position = start;
    for (; bound != bounds.end() && bound->position < end; ++bound) {
      FindChange(source, position, part(position, bound->position), turn(), changes);
      position = bound->position;
      pass(*bound);
    }
    FindChange(source, position, part(position, end), turn(), changes);
  };

  std::vector<Change> changes;
  const u64 kept = std::min(size, staged.KeptSize());
  // A staged run is the result where it lies, so only the source needs reading.
  for (const auto& [start, run] : staged.StagedEdits()) {
    if (start >= kept) break;
    find(start, ByteView(run).first(std::min<u64>(run.size(), kept - start)), changes);
  }
  if (kept < size) find(kept, ReadRange(staged, kept, size - kept), changes);
  // Most saves in place change one run, which needs no sort, nor the buffer that it takes.
  if (changes.size() > 1) std::ranges::stable_sort(changes, {}, &Change::turn);
  return changes;
}

/// Makes one write of the changes of a turn that lie close together, with nothing of another turn
/// between them: the bytes between them are the same before and after, and go as they are.
std::vector<Change> Joined(CuxStream_i& source, std::vector<Change> changes) {
  if (changes.size() <= 1) return changes;
  // Each change's place among all of them by position.
  std::vector<std::size_t> order(changes.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, {}, [&](std::size_t i) { return changes[i].position; });
  std::vector<std::size_t> rank(changes.size());
  for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;

  std::vector<Change> joined;
  std::size_t last_rank = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    Change& change = changes[i];
    Change* const last = joined.empty() ? nullptr : &joined.back();
    if (!last || last->turn != change.turn || rank[i] != last_rank + 1 ||
        change.position + change.Length() - last->position > SourceWriter::kJoinedSpan) {
      joined.push_back(std::move(change));
      last_rank = rank[i];
      continue;
    }
    const u64 gap_start = last->position + last->Length();
    const Bytes gap = ReadRange(source, gap_start, change.position - gap_start);
    Bytes bytes;
    bytes.reserve(2 * (last->Length() + gap.size() + change.Length()));
    for (const auto half : {&Change::Before, &Change::After}) {
      for (const ByteView part : {(last->*half)(), ByteView(gap), (change.*half)()}) {
        bytes.insert(bytes.end(), part.begin(), part.end());
      }
    }
    last->bytes = std::move(bytes);
    last_rank = rank[i];
  }
  return joined;
}

/// The unit that a disk writes whole, even when the power fails.
constexpr u64 kSectorSize = 512;

bool SpansSectors(u64 position, u64 length) {
  return length != 0 && position / kSectorSize != (position + length - 1) / kSectorSize;
}

/// Whether a file whose changes lie in place could be written anew instead. That costs the whole
/// file, for a few bytes, so a file too large for it, or too large for the room on its volume,
/// is changed where it lies.
bool MayBeReplaced(FileBacked& file, u64 size) {
  const std::optional<u64> room = file.FreeRoom();
  return size <= SourceWriter::kLargestReplacement && (!room || *room >= size);
}

/// Fails with ResultWriteFailed, before anything is written, where the volume of a file of ours
/// has less room than `count` bytes.
void RequireRoom(CuxStream_i& file, u64 count) {
  FileBacked* const backed = AsFileBacked(file);
  const std::optional<u64> room = backed ? backed->FreeRoom() : std::nullopt;
  Require(!room || *room >= count, ResultWriteFailed);
}

/// Whether a file has `size` bytes again. A file that cannot be written at all has never grown.
bool CutBack(CuxStream_i& file, u64 size) {
  u64 present = 0;
  return (Succeeded(file.GetSize(&present)) && present == size) || Succeeded(file.SetSize(size));
}

/// Whether the old bytes of these changes are in the file again. The last may not have been begun.
bool TakeBack(CuxStream_i& file, std::span<const Change> changes) {
  return Succeeded(RuntimeBoundary([&] {
    for (const Change& change : changes) {
      if (std::ranges::equal(ReadRange(file, change.position, change.Length()), change.Before())) {
        continue;
      }
      WriteExactAt(file, change.position, change.Before());
    }
  }));
}

}  // namespace

/// A save's hold on a file of ours: the claim that keeps the saves of others off, and the check
/// that nobody has changed the file since the parser read it. Once the check has passed, the file
/// as the save leaves it is what the next save finds: new, or as it was again after a failure.
class SourceWriter::Hold {
 public:
  Hold(SourceWriter& writer, CuxStream_i& source) : writer_(writer), file_(AsFileBacked(source)) {
    if (!file_) return;
    Require(file_->BeginSave(), ResultFileOperationFailed);
    claimed_ = true;
    if (writer_.version_) {
      Require(file_->Version() == writer_.version_, ResultFileOperationFailed);
      checked_ = true;
    } else {
      Require(file_->IsLinked(), ResultFileOperationFailed);
    }
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold() {
    // A save that wrote nothing leaves the file as the check found it, which the stream keeps.
    if (checked_) writer_.version_ = file_->VersionAsSeen();
    if (claimed_) file_->EndSave();
  }

  FileBacked* File() const { return file_; }

 private:
  SourceWriter& writer_;
  FileBacked* file_;
  bool claimed_ = false;
  bool checked_ = false;
};

SourceWriter::SourceWriter(CuxStream_i& source) {
  if (FileBacked* file = AsFileBacked(source)) version_ = file->VersionAsSeen();
}

CuxStream_i* SourceWriter::SaveTarget(CuxStream_i* source, CuxStream_i* target) const {
  RequireIntact();
  return source && target && IsSameObject(*source, *target) ? nullptr : target;
}

bool SourceWriter::HasChanged(CuxStream_i& source) const noexcept {
  FileBacked* const file = AsFileBacked(source);
  return file && version_ && file->Version() != version_;
}

void SourceWriter::Replace(CuxStream_i& source, u64 position, CuxStream_i& store, u64 length) {
  RequireIntact();
  Hold hold(*this, source);
  RequireRange(store, 0, length);
  Require(position <= SizeOf(source), ParseResultBadData);
  const bool replaced = hold.File() && hold.File()->ReplaceWhole([&](CuxStream_i& successor) {
    CopyRange(source, 0, position, successor);
    CopyRange(store, 0, length, successor);
  });
  if (!replaced) ReplaceInPlace(source, position, store, length);
}

void SourceWriter::ReplaceInPlace(CuxStream_i& source, u64 position, CuxStream_i& store,
                                  u64 length) {
  const u64 old_size = SizeOf(source);
  const u64 overlap = std::min(length, old_size - position);
  RequireRoom(source, length);
  // What the rewrite covers, to be put back should it fail half way.
  const u64 covered = old_size - position;
  const Ref<CuxStream_i> old_bytes = CreateWorkStream(ChooseWorkStreamKind(covered, nullptr), 0);
  CopyRange(source, position, covered, *old_bytes);

  bool overwritten = false;
  ScopeGuard on_failure([&] {
    const bool restored = RuntimeBoundary([&] {
                            if (overwritten) {
                              SeekTo(source, position);
                              CopyRange(*old_bytes, 0, covered, source);
                            }
                          }) == ResultOk;
    damaged_ = !restored || !CutBack(source, old_size);
  });
  SeekTo(source, old_size);
  CopyRange(store, overlap, length - overlap, source);

  overwritten = true;
  SeekTo(source, position);
  CopyRange(store, 0, overlap, source);
  if (position + length < old_size) ResizeTo(source, position + length);
  on_failure.Dismiss();
}

std::size_t SourceWriter::CountChangedRuns(StagedStream& staged, u64 end) {
  if (staged.StagedEdits().size() <= 1) return staged.StagedEdits().size();
  const u64 size = std::min({end, SizeOf(staged.Source()), SizeOf(staged)});
  return FindChanges(staged, size, {}).size();
}

void SourceWriter::Apply(StagedStream& staged, const WriteOrder& order) {
  RequireIntact();
  CuxStream_i& source = staged.Source();
  Hold hold(*this, source);
  const u64 old_size = SizeOf(source);
  const u64 new_size = SizeOf(staged);
  const std::vector<Change> changes =
      Joined(source, FindChanges(staged, std::min(old_size, new_size), order));

  // A process that dies between two steps leaves a mixture, and one that dies in a write, or a
  // power cut, may stop that write between two sectors. So what makes the new bytes the file's
  // must be one write within one sector: the switch, or else the one change there is. Where it
  // is not, a new file takes the place of the old in one step.
  const auto splits = [&](const Change& change) {
    return SpansSectors(change.position, change.Length());
  };
  const bool can_split =
      order.switches.empty()
          ? changes.size() + (new_size != old_size ? 1 : 0) > 1 ||
                std::ranges::any_of(changes, splits)
          : std::ranges::any_of(changes, [&](const Change& change) {
              return change.turn != 0 && change.turn <= order.switches.size() && splits(change);
            });
  if (can_split && hold.File() && MayBeReplaced(*hold.File(), new_size) &&
      hold.File()->ReplaceWhole(
          [&](CuxStream_i& successor) { CopyRange(staged, 0, new_size, successor); })) {
    return;
  }
  u64 written = new_size > old_size ? new_size - old_size : 0;
  for (const Change& change : changes) written += change.Length();
  // A write within one sector fails whole, and leaves nothing to take back.
  if (written > kSectorSize) RequireRoom(source, written);

  std::size_t begun = 0;
  ScopeGuard on_failure([&] {
    damaged_ = !TakeBack(source, std::span(changes).first(begun)) || !CutBack(source, old_size);
  });
  if (new_size > old_size) {
    // The end of a file may be what finds the rest, as a trailer is; it is whole from the start.
    const u64 tail = std::min(order.tail, new_size - old_size);
    // A stream that cannot be placed beyond its end takes it all in order.
    const bool tail_first = tail != 0 && Succeeded(source.SetPosition(new_size - tail));
    if (tail_first) CopyRange(staged, new_size - tail, tail, source);
    SeekTo(source, old_size);
    CopyRange(staged, old_size, new_size - old_size - (tail_first ? tail : 0), source);
  }
  // Each turn is on the disk before the next begins, so that no power cut can leave a switch
  // without the bytes that it makes the file's, or zeros over bytes that the old file still reads.
  std::size_t turn = 0;
  for (const Change& change : changes) {
    if (change.turn != turn) Barrier(source);
    turn = change.turn;
    ++begun;
    WriteExactAt(source, change.position, change.After());
  }
  if (new_size < old_size) {
    // What the end cuts off may be what the old file read until the switch.
    if (!order.switches.empty() && begun != 0) Barrier(source);
    ResizeTo(source, new_size);
  }
  on_failure.Dismiss();
}

}  // namespace cux
