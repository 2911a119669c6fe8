/*
 * Lays pending writes and resizes over a source that is itself only read. Write checks its range
 * and hands the bytes to Stage, which puts them into runs sorted by position; Read asks NextPiece
 * again and again for the stretch at the position, which comes from a run, from the source, or is
 * zeros. Both move position_ forward as they go. SetSize trims the runs along with size_, and
 * kept_size_ marks where the source's own bytes stop counting.
 */
#include "runtime/io/staged_stream.h"

#include <functional>
#include <memory>

#include "platform/file.h"
#include "runtime/io/stream_io.h"
#include "runtime/streams/stream_support.h"

namespace cux {
namespace {

u64 EndOf(const StagedStream::Edits::value_type& edit) { return edit.first + edit.second.size(); }

}  // namespace

void* InlineFirstMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
  void* at = buffer_.data() + used_;
  std::size_t room = buffer_.size() - used_;
  // On success std::align moves `at` up to the alignment and takes the padding off `room`. With 10
  // bytes used, 16 bytes aligned to 8 start at offset 16, `room` falls from 246 to 240, and used_
  // becomes 256 - 240 + 16 = 32.
  if (std::align(alignment, bytes, at, room) != nullptr) {
    used_ = buffer_.size() - room + bytes;
    return at;
  }
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void InlineFirstMemory::do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) {
  // std::less orders pointers into unrelated memory too, which the built-in < does not promise; a
  // heap pointer is compared with the buffer here.
  const std::less<const void*> before;
  const bool inline_memory =
      !before(pointer, buffer_.data()) && before(pointer, buffer_.data() + buffer_.size());
  if (!inline_memory) std::pmr::new_delete_resource()->deallocate(pointer, bytes, alignment);
}

StagedStream::StagedStream(CuxStream_i& source)
    : source_(&source), size_(SizeOf(source)), kept_size_(size_) {}

u64 StagedStream::Available(u64 count) const {
  // The test comes first because size_ - position_ would wrap round when the position lies beyond
  // the end.
  return position_ < size_ ? std::min(count, size_ - position_) : 0;
}

StagedStream::Piece StagedStream::NextPiece(u64 limit) const {
  const auto next = edits_.upper_bound(position_);
  if (next != edits_.begin()) {
    const auto& edit = *std::prev(next);
    if (position_ < EndOf(edit)) {
      return {std::min(limit, EndOf(edit) - position_), &edit.second[position_ - edit.first],
              false};
    }
  }
  if (next != edits_.end()) limit = std::min(limit, next->first - position_);
  // Bytes from kept_size_ on are zeros even where the source still has some. A source of 100
  // bytes, cut to 40 and grown to 60, reads as zeros from 40 to 59.
  if (position_ >= kept_size_) return {limit, nullptr, false};
  return {std::min(limit, kept_size_ - position_), nullptr, true};
}

void StagedStream::Stage(ByteView bytes) {
  while (!bytes.empty()) {
    // The run to write into is the one that holds or ends at the position, or else a new one.
    const auto next = edits_.upper_bound(position_);
    const bool continues = next != edits_.begin() && position_ <= EndOf(*std::prev(next));
    auto& [start, run] =
        continues ? *std::prev(next) : *edits_.emplace_hint(next, position_, Run());
    // A part stops where the next run starts, so runs may touch but not overlap. With runs at 10
    // (4 bytes) and 20, writing 10 bytes at 12 grows the first run to 10 bytes, and the last 2
    // bytes overwrite the start of the second on the next turn.
    const u64 room = next == edits_.end() ? bytes.size() : next->first - position_;
    const ByteView part = bytes.first(std::min(bytes.size(), room));
    run.resize(std::max(run.size(), position_ - start + part.size()));
    std::ranges::copy(part, run.data() + (position_ - start));
    position_ += part.size();
    size_ = std::max(size_, position_);
    bytes = bytes.subspan(part.size());
  }
}

Result StagedStream::Read(void* buffer, u64 count, u64* bytes_read) {
  return RuntimeBoundary([&] {
    const ByteSpan wanted(&Required(static_cast<u8*>(buffer)), Available(count));
    for (ByteSpan rest = wanted; !rest.empty();) {
      const Piece piece = NextPiece(rest.size());
      if (piece.staged) {
        std::copy_n(piece.staged, piece.length, rest.data());
      } else if (piece.from_source) {
        // The source may be in use elsewhere at its own position, so each read from it puts that
        // back.
        const CuxStreamPositionGuard source_position(*source_);
        ReadExactAt(*source_, position_, rest.first(piece.length));
      } else {
        std::fill_n(rest.data(), piece.length, u8{0});
      }
      position_ += piece.length;
      rest = rest.subspan(piece.length);
    }
    Report(bytes_read, wanted.size());
  });
}

Result StagedStream::Write(const void* buffer, u64 count, u64* bytes_written) {
  return RuntimeBoundary([&] {
    Require(Fits(position_, count, platform::kMaxFileOffset), ResultSizeOverflow);
    Stage({&Required(static_cast<const u8*>(buffer)), count});
    Report(bytes_written, count);
  });
}

Result StagedStream::CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read,
                            u64* bytes_written) {
  if (!destination) return ResultNullArgument;
  return CopyInChunks(*this, *destination, Available(count), bytes_read, bytes_written);
}

Result StagedStream::SetSize(u64 size) {
  // Runs beyond the new end must go, or their bytes would come back when the stream grows again.
  // As runs do not overlap, at most the last one left can still stick out, and it keeps at least
  // one byte.
  edits_.erase(edits_.lower_bound(size), edits_.end());
  if (!edits_.empty() && EndOf(*edits_.rbegin()) > size) {
    auto& [start, run] = *edits_.rbegin();
    run.resize(size - start);
  }
  size_ = size;
  // This only ever falls: growing again does not bring back source bytes that were cut off.
  kept_size_ = std::min(kept_size_, size);
  position_ = std::min(position_, size);
  return ResultOk;
}

Result StagedStream::SetPosition(u64 position) {
  position_ = position;
  return ResultOk;
}

Result StagedStream::GetPosition(u64* position) { return Answer(position, position_); }

Result StagedStream::Seek(i64 offset, u32 origin) { return SeekLikeFile(*this, offset, origin); }

Result StagedStream::GetSize(u64* size) { return Answer(size, size_); }

Result StagedStream::Clone(CuxStream_i** out) { return CloneIntoMemory(*this, out); }

Result StagedStream::GetMode(u32* mode) { return Answer(mode, kOpenReadWrite); }

}  // namespace cux
