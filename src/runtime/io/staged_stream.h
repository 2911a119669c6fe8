#pragma once

#include <array>
#include <map>
#include <memory_resource>
#include <vector>

#include "cux/stream.h"
#include "runtime/object/component.h"

namespace cux {

/// Memory that serves the first allocations from a buffer of its own, and the rest from the heap.
/// What the buffer gave is only freed with it, so a few small allocations take no trip to the heap.
class InlineFirstMemory final : public std::pmr::memory_resource {
 public:
  InlineFirstMemory() = default;
  InlineFirstMemory(const InlineFirstMemory&) = delete;
  InlineFirstMemory& operator=(const InlineFirstMemory&) = delete;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  /// Enough for the runs of an edit in place of a few records.
  alignas(std::max_align_t) std::array<std::byte, 256> buffer_;
  std::size_t used_ = 0;
};

/// A stream that shows a source as it would be after the writes and resizes made so far, which it
/// keeps in memory; the source is only read. A parser writes its in-place edits here, at their
/// positions in the source. Once all have succeeded they go to the source (SourceWriter::Apply), or
/// any range of the result is copied to a target.
///
/// It behaves like a file: it may be positioned, read and written beyond its end.
class StagedStream : public Component<CuxStream_i> {
 public:
  /// The staged runs by position. They neither overlap nor reach beyond the size.
  using Run = std::pmr::vector<u8>;
  using Edits = std::pmr::map<u64, Run>;

  explicit StagedStream(CuxStream_i& source);

  Result Read(void* buffer, u64 count, u64* bytes_read) override;
  Result Write(const void* buffer, u64 count, u64* bytes_written) override;
  Result GetPosition(u64* position) override;
  Result SetPosition(u64 position) override;
  Result Seek(i64 offset, u32 origin) override;
  Result SetSize(u64 size) override;
  Result GetSize(u64* size) override;
  Result CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Clone(CuxStream_i** out) override;
  Result Reopen(u32 /*mode*/) override { return ResultNotApplicable; }
  Result Close() override { return ResultNotApplicable; }
  bool IsOpen() override { return true; }
  Result GetMode(u32* mode) override;

  CuxStream_i& Source() const { return *source_; }
  const Edits& StagedEdits() const { return edits_; }
  /// How much of the source no resize has cut off.
  u64 KeptSize() const { return kept_size_; }

 private:
  /// A run of the result that comes from one place: an edit, the source, or else zeros.
  struct Piece {
    u64 length;
    const u8* staged;
    bool from_source;
  };

  Piece NextPiece(u64 limit) const;
  u64 Available(u64 count) const;
  void Stage(ByteView bytes);

  Ref<CuxStream_i> source_;
  /// Holds the runs, so it goes after them.
  InlineFirstMemory memory_;
  Edits edits_{&memory_};
  u64 size_;
  u64 kept_size_;
  u64 position_ = 0;
};

}  // namespace cux
