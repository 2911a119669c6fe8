#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "paths/interfaces/parser_interfaces.h"
#include "runtime/io/stream_io.h"

namespace cux {

/// What each write of a block has left behind, newest last. A write that was only a copy is dropped
/// again; a save over the source adopts the newest record.
template <class Record = u64>
class WriteRecords {
 public:
  void Add(Record record) {
    if (newest_) older_.push_back(std::move(*newest_));
    newest_ = std::move(record);
  }

  void Forget(Drop how) {
    if (how == Drop::All) older_.clear();
    if (how == Drop::All || how == Drop::Newest) newest_.reset();
    if (newest_ || older_.empty()) return;
    newest_ = std::move(older_.back());
    older_.pop_back();
  }

  /// Null when there is none.
  Record* Newest() { return newest_ ? &*newest_ : nullptr; }
  const Record* Newest() const { return newest_ ? &*newest_ : nullptr; }

  /// The newest record, if any, after which all are forgotten.
  std::optional<Record> Adopt() {
    older_.clear();
    return std::exchange(newest_, std::nullopt);
  }

 private:
  /// Kept apart, so that the one record of an ordinary save costs no allocation.
  std::optional<Record> newest_;
  std::vector<Record> older_;
};

/// Where a block lies in its stream, and where it has been written since.
struct Placement {
  u64 base = 0;    ///< The stream position from which offsets count.
  u64 offset = 0;  ///< Of the block, from the base.
  u64 length = 0;
  WriteRecords<Extent> writes;

  u64 Start() const { return base + offset; }

  /// The offset of the newest write, or else the present one.
  u64 LatestOffset() const {
    const Extent* written = writes.Newest();
    return written ? written->offset : offset;
  }

  /// The block is the `new_length` bytes at the stream's position.
  void Bind(CuxStream_i& stream, u64 new_base, u64 new_length) {
    *this = {new_base, PositionOf(stream) - new_base, new_length, {}};
  }

  /// Runs `write`, which advances `target`, and records what it covered. Returns the offset.
  template <class Write>
  u64 Record(CuxStream_i& target, u64 target_base, Write&& write) {
    const u64 start = PositionOf(target);
    write();
    writes.Add({start - target_base, PositionOf(target) - start});
    return start - target_base;
  }

  /// After a save: takes the new base, and offset and length of the newest write if there is one.
  void Rebase(u64 new_base) {
    base = new_base;
    if (const std::optional<Extent> written = writes.Adopt()) {
      offset = written->offset;
      length = written->length;
    }
  }
};

}  // namespace cux
