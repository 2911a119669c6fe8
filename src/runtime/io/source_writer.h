#pragma once

#include <vector>

#include "cux/stream.h"
#include "runtime/io/staged_stream.h"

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

/// The only way by which a save changes the file that it was read from. Growth comes first: the
/// bytes beyond the old end are written, and cut off again on failure, before any old byte changes.
/// So a full disk leaves the file as it was. A source on a file that has since been replaced or
/// deleted is refused with ResultFileOperationFailed, before anything is written to it.
class SourceWriter {
 public:
  /// Makes the first `length` bytes of `store` the rest of `source` from `position` on.
  void Replace(CuxStream_i& source, u64 position, CuxStream_i& store, u64 length);

  /// Writes those of the staged bytes that differ from the source's, in `order`, and gives it the
  /// staged size. When a write fails, the ones before it are taken back.
  void Apply(StagedStream& staged, const WriteOrder& order = {});

  /// How many writes Apply would make, with no order, of the staged bytes below `end`.
  static std::size_t CountWrites(StagedStream& staged, u64 end);

  /// Fails with ParseResultNotOpened after a write that left the source half changed: the parser's
  /// positions no longer describe it, so no save may build on them.
  void RequireIntact() const { Require(!damaged_, ParseResultNotOpened); }

  /// The first step of a save: RequireIntact, and then `target`, or null when that is `source`.
  CuxStream_i* SaveTarget(CuxStream_i* source, CuxStream_i* target) const;

  /// Runs `rebase`, which makes the parser describe the source as just written. If it fails, the
  /// parser describes neither the old file nor the new one, and no further save is allowed.
  template <class Rebase>
  void Adopt(Rebase&& rebase) {
    damaged_ = true;
    rebase();
    damaged_ = false;
  }

 private:
  bool damaged_ = false;
};

}  // namespace cux
