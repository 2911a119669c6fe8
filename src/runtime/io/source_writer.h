#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "cux/stream.h"
#include "platform/file.h"
#include "runtime/io/staged_stream.h"
#include "runtime/object/boundary.h"

namespace cux {

/// A run of bytes of a stream, by position.
struct StreamRange {
  u64 position = 0;
  u64 length = 0;
};

/// The order in which SourceWriter::Apply writes what changes. Growth comes first, its last `tail`
/// bytes before the rest; then each change that lies in no range below; then those in `switches`,
/// the writes that make the new bytes the file's; last those in `releases`, bytes that the new
/// file no longer reaches. A process that dies at any of these writes leaves the old file or the
/// new.
struct WriteOrder {
  std::vector<StreamRange> switches;
  std::vector<StreamRange> releases;
  u64 tail = 0;
};

/// The only way by which a save changes the file that it was read from, all or nothing.
///
/// On a file of ours, a save holds a claim that keeps the saves of other users of this library
/// off, and is refused with ResultFileOperationFailed, before anything is written, when the file
/// is no longer the one that the parser read, as it was: replaced, deleted, or changed in length
/// or time. A save that must rewrite the file, or change more than one write within one sector
/// can, writes a new file beside it that then takes its name, where that cannot be seen by others
/// and the file is not too large: see FileBacked::ReplaceWhole.
///
/// Otherwise the file is changed where it lies. Growth comes first: the bytes beyond the old end
/// are written, and cut off again on failure, before any old byte changes. There must be room on
/// the volume for all that is written, which a volume that copies what it overwrites needs even
/// for a file that does not grow. A write that fails is taken back, so that a retry can succeed.
class SourceWriter {
 public:
  SourceWriter() = default;
  /// For a parser that has just read `source`: it is what the saves find again.
  explicit SourceWriter(CuxStream_i& source);

  /// Makes the first `length` bytes of `store` the rest of `source` from `position` on.
  void Replace(CuxStream_i& source, u64 position, CuxStream_i& store, u64 length);

  /// Writes those of the staged bytes that differ from the source's, in `order`, and gives it the
  /// staged size. Changes of one turn that lie within kJoinedSpan of each other go as one write.
  /// When a write fails, the ones before it are taken back.
  void Apply(StagedStream& staged, const WriteOrder& order = {});

  /// How many runs of bytes differ, of the staged bytes below `end`.
  static std::size_t CountChangedRuns(StagedStream& staged, u64 end);

  /// Fails with ParseResultNotOpened after a write that left the source half changed: the parser's
  /// positions no longer describe it, so no save may build on them.
  void RequireIntact() const { Require(!damaged_, ParseResultNotOpened); }

  /// The first step of a save: RequireIntact, and then `target`, or null when that is `source`.
  CuxStream_i* SaveTarget(CuxStream_i* source, CuxStream_i* target) const;

  /// The boundary of a save from `source`, the parser's own, which the save may replace. A save
  /// that fails while the file is no longer as the parser read it fails for that, with
  /// ResultFileOperationFailed, whatever it stumbled on: a file that another program has cut
  /// short ends early wherever the save reads it.
  template <class Body>
  Result SaveBoundary(const Ref<CuxStream_i>& source, Body&& body) const noexcept {
    const Result result = ParserBoundary(std::forward<Body>(body));
    return Failed(result) && source && HasChanged(*source) ? ResultFileOperationFailed : result;
  }

  /// Runs `rebase`, which makes the parser describe the source as just written. If it fails, the
  /// parser describes neither the old file nor the new one, and no further save is allowed.
  template <class Rebase>
  void Adopt(Rebase&& rebase) {
    damaged_ = true;
    rebase();
    damaged_ = false;
  }

  /// The most bytes from the first change to the last that one write carries.
  static constexpr u64 kJoinedSpan = u64{1} << 20;
  /// The largest file that is written anew, rather than in place, for changes that one write
  /// within one sector cannot make.
  static constexpr u64 kLargestReplacement = u64{256} << 20;

 private:
  class Hold;

  void ReplaceInPlace(CuxStream_i& source, u64 position, CuxStream_i& store, u64 length);
  /// Whether a file of ours is no longer as the parser read it, or as the last save left it.
  bool HasChanged(CuxStream_i& source) const noexcept;

  /// The file as the parser has read it, where the stream can tell.
  std::optional<platform::FileVersion> version_;
  bool damaged_ = false;
};

}  // namespace cux
