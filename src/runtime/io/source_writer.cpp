#include "runtime/io/source_writer.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/io/stream_io.h"
#include "runtime/object/scope_guard.h"
#include "runtime/streams/stream_support.h"

namespace cux {
namespace {

/// Bytes of the source that are to change.
struct Change {
  u64 position;
  Bytes before;
  Bytes after;
  /// When it is written: 0 with most, 1 with the switches, 2 with the releases.
  int turn = 0;
};

/// Compares a range of the staged result with the source and notes the part that differs.
void FindChange(StagedStream& staged, u64 start, u64 end, int turn, std::vector<Change>& changes) {
  if (start >= end) return;
  const Bytes before = ReadRange(staged.Source(), start, end - start);
  const Bytes after = ReadRange(staged, start, end - start);
  const auto first = std::ranges::mismatch(before, after);
  if (first.in1 == before.end()) return;
  const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin());
  changes.push_back({start + (first.in1 - before.begin()), Bytes(first.in1, last.first.base()),
                     Bytes(first.in2, last.second.base()), turn});
}

/// Where the turn changes, by position, and the turn from there on.
std::vector<std::pair<u64, int>> TurnBounds(const WriteOrder& order) {
  std::vector<std::pair<u64, int>> ranges;
  for (const auto& [list, turn] : {std::pair(&order.switches, 1), std::pair(&order.releases, 2)}) {
    for (const StreamRange& range : *list) {
      if (range.length == 0) continue;
      ranges.emplace_back(range.position, turn);
      ranges.emplace_back(range.position + range.length, -turn);
    }
  }
  std::ranges::sort(ranges);
  return ranges;
}

/// All that differs within the first `size` bytes, with the changes of one run cut where its turn
/// changes.
std::vector<Change> FindChanges(StagedStream& staged, u64 size, const WriteOrder& order) {
  const std::vector<std::pair<u64, int>> bounds = TurnBounds(order);
  const auto find = [&](u64 start, u64 end, std::vector<Change>& changes) {
    // The turn at `start`, and then each bound inside.
    int depth[3] = {0, 0, 0};
    auto bound = bounds.begin();
    for (; bound != bounds.end() && bound->first <= start; ++bound) {
      depth[std::abs(bound->second)] += bound->second > 0 ? 1 : -1;
    }
    const auto turn = [&] { return depth[2] > 0 ? 2 : depth[1] > 0 ? 1 : 0; };
    u64 position = start;
    for (; bound != bounds.end() && bound->first < end; ++bound) {
      FindChange(staged, position, bound->first, turn(), changes);
      position = bound->first;
      depth[std::abs(bound->second)] += bound->second > 0 ? 1 : -1;
    }
    FindChange(staged, position, end, turn(), changes);
  };

  std::vector<Change> changes;
  const u64 kept = std::min(size, staged.KeptSize());
  for (const auto& [start, run] : staged.StagedEdits()) {
    find(start, std::min(start + run.size(), kept), changes);
  }
  find(kept, size, changes);
  std::ranges::stable_sort(changes, {}, &Change::turn);
  return changes;
}

/// Whether a file has `size` bytes again. A file that cannot be written at all has never grown.
bool CutBack(CuxStream_i& file, u64 size) {
  u64 present = 0;
  return (Succeeded(file.GetSize(&present)) && present == size) || Succeeded(file.SetSize(size));
}

bool IsAt(CuxStream_i& file, u64 position) {
  u64 present = 0;
  return Succeeded(file.GetPosition(&present)) && present == position;
}

/// Whether the old bytes of these changes are in the file again. The last may not have been begun.
bool TakeBack(CuxStream_i& file, std::span<const Change> changes) {
  return Succeeded(RuntimeBoundary([&] {
    for (const Change& change : changes) {
      if (ReadRange(file, change.position, change.before.size()) == change.before) continue;
      WriteExactAt(file, change.position, change.before);
    }
  }));
}

}  // namespace

CuxStream_i* SourceWriter::SaveTarget(CuxStream_i* source, CuxStream_i* target) const {
  RequireIntact();
  return source && target && IsSameObject(*source, *target) ? nullptr : target;
}

void SourceWriter::Replace(CuxStream_i& source, u64 position, CuxStream_i& store, u64 length) {
  RequireIntact();
  RequireLinked(source);
  RequireRange(store, 0, length);
  const u64 old_size = SizeOf(source);
  Require(position <= old_size, ParseResultBadData);
  const u64 overlap = std::min(length, old_size - position);

  bool overwritten = false;
  ScopeGuard on_failure([&] { damaged_ = overwritten || !CutBack(source, old_size); });
  SeekTo(source, old_size);
  CopyRange(store, overlap, length - overlap, source);

  SeekTo(source, position);
  SeekTo(store, 0);
  u64 written = 0;
  const Result result = store.CopyTo(&source, overlap, nullptr, &written);
  // A write that fails half way need not report what it has taken.
  overwritten = written != 0 || !IsAt(source, position);
  Check(result);
  Require(written == overlap, ResultFileOperationFailed);
  if (position + length < old_size) ResizeTo(source, position + length);
  on_failure.Dismiss();
}

void SourceWriter::Apply(StagedStream& staged, const WriteOrder& order) {
  RequireIntact();
  CuxStream_i& source = staged.Source();
  RequireLinked(source);
  const u64 old_size = SizeOf(source);
  const u64 new_size = SizeOf(staged);
  const std::vector<Change> changes = FindChanges(staged, std::min(old_size, new_size), order);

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
  for (const Change& change : changes) {
    ++begun;
    WriteExactAt(source, change.position, change.after);
  }
  if (new_size < old_size) ResizeTo(source, new_size);
  on_failure.Dismiss();
}

}  // namespace cux
