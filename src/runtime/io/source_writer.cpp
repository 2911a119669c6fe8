#include "runtime/io/source_writer.h"

#include <algorithm>
#include <set>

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
  /// When it is written: 0 with most, then each switch in its order, the releases last.
  std::size_t turn = 0;
};

/// Compares a range of the staged result with the source and notes the part that differs.
void FindChange(StagedStream& staged, u64 start, u64 end, std::size_t turn,
                std::vector<Change>& changes) {
  if (start >= end) return;
  const Bytes before = ReadRange(staged.Source(), start, end - start);
  const Bytes after = ReadRange(staged, start, end - start);
  const auto first = std::ranges::mismatch(before, after);
  if (first.in1 == before.end()) return;
  const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin());
  changes.push_back({start + (first.in1 - before.begin()), Bytes(first.in1, last.first.base()),
                     Bytes(first.in2, last.second.base()), turn});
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
  const auto find = [&](u64 start, u64 end, std::vector<Change>& changes) {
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
      FindChange(staged, position, bound->position, turn(), changes);
      position = bound->position;
      pass(*bound);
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

std::size_t SourceWriter::CountWrites(StagedStream& staged, u64 end) {
  // Each staged run is written as one, from its first change to its last.
  if (staged.StagedEdits().size() <= 1) return staged.StagedEdits().size();
  const u64 size = std::min({end, SizeOf(staged.Source()), SizeOf(staged)});
  return FindChanges(staged, size, {}).size();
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
  // Each turn is on the disk before the next begins, so that no power cut can leave a switch
  // without the bytes that it makes the file's, or zeros over bytes that the old file still reads.
  std::size_t turn = 0;
  for (const Change& change : changes) {
    if (change.turn != turn) Barrier(source);
    turn = change.turn;
    ++begun;
    WriteExactAt(source, change.position, change.after);
  }
  if (new_size < old_size) ResizeTo(source, new_size);
  on_failure.Dismiss();
}

}  // namespace cux
