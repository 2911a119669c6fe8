/*
 * Reads and writes a file through one mapped view that is replaced when the position leaves it.
 * Read, Write and CopyTo run through ForEachPiece, which gets each stretch of bytes from
 * EnsureView; that grows the file or moves the view as needed. Three lengths are kept apart:
 * logical_size_ is what the client sees, allocated_size_ is what has been reserved, and the file's
 * real length is asked for before each piece. Close has to unmap first and then set the file to
 * the logical size.
 */
#include "runtime/streams/mapped_file_stream.h"

#include <algorithm>

#include "runtime/streams/file_stream.h"

namespace cux {
namespace {

// This is 67,108,864 bytes. It also decides where a view starts: as long as the allocated size
// does not exceed it, views start at offset 0.
constexpr u64 kLargestView = 64 << 20;
constexpr u32 kSharingBits = kOpenShareRead | kOpenShareWrite;

template <class Body>
Result MappedBoundary(Body&& body) {
  return Boundary({ResultInvalidArgument, ResultOutOfMemory, ResultFileOperationFailed}, body);
}

}  // namespace

void CuxMemoryMappedFileStream::RequireAccess(OpenMode access) {
  // Checked before the access bits, because mode_ keeps its value while the stream is closed.
  Require(IsOpen(), ResultNotInitialized);
  Require(Allows(access), ResultAccessDenied);
}

Result CuxMemoryMappedFileStream::AnswerIfOpen(u64* out, u64 value) {
  if (!out) return ResultInvalidArgument;
  return IsOpen() ? Answer(out, value) : ResultNotInitialized;
}

u64 CuxMemoryMappedFileStream::Available(u64 count) const {
  // A writer may place the position past the end, where the subtraction would wrap. With size 100
  // and count 20, position 90 gives 10 and position 120 gives 0.
  return position_ < logical_size_ ? std::min(count, logical_size_ - position_) : 0;
}

void CuxMemoryMappedFileStream::Grow(u64 need_end) {
  const u64 granule = platform::GetAllocationGranularity();
  Require(need_end <= platform::kMaxFileOffset - granule, ResultSizeOverflow);
  // Rounds to the next granule strictly above need_end. With a granule of 65,536, a need of 70,000
  // gives 131,072, and so does a need of exactly 65,536. The check before it keeps the result
  // within kMaxFileOffset.
  const u64 size = need_end - need_end % granule + granule;
  // Set before the allocation, so that Close restores the length even if the allocation fails
  // partway.
  written_ = true;
  // With the space reserved, a full disk fails here and not as a signal while a view is written.
  Require(file_.Allocate(allocated_size_, size - allocated_size_), ResultFileOperationFailed);
  allocated_size_ = size;
}

ByteSpan CuxMemoryMappedFileStream::EnsureView(u64 need_end, Result when_short) {
  if (need_end > allocated_size_) Grow(need_end);
  // Another program may have cut the file short, and a byte of a view beyond the end of its file
  // cannot be touched without a fault that ends the process.
  const std::optional<u64> file_end = file_.Length();
  Require(file_end.has_value(), ResultTellFailed);
  Require(position_ < *file_end, when_short);
  if (mapping_.From(position_).empty()) {
    Require(mapping_.UnmapView(), ResultUnmapFailed);
    const u64 granule = platform::GetAllocationGranularity();
    // A mapping has to start on a granule boundary. With a granule of 65,536, position 200,000,000
    // in a larger file gives a start of 199,950,336.
    const u64 start = allocated_size_ > kLargestView ? position_ - position_ % granule : 0;
    const u64 length = std::min({kLargestView, allocated_size_ - start, *file_end - start});
    Require(mapping_.MapView(file_, start, length, Allows(kOpenWrite)), ResultFileOperationFailed);
  }
  const ByteSpan view = mapping_.From(position_);
  // The view may date from a time when the file was longer, so it is cut to the length just read.
  return view.first(std::min<u64>(view.size(), *file_end - position_));
}

template <class Use>
void CuxMemoryMappedFileStream::ForEachPiece(u64 count, Result when_short, Use&& use) {
  // Checked before the sum below, which therefore cannot wrap. A count of zero passes at any
  // position, since the loop then touches nothing.
  Require(count == 0 || Fits(position_, count, platform::kMaxFileOffset), ResultSizeOverflow);
  const u64 end = position_ + count;
  while (position_ < end) {
    const ByteSpan view = EnsureView(end, when_short);
    const ByteSpan piece = view.first(std::min(view.size(), end - position_));
    use(piece);
    // Moves only after `use` has returned, so a piece that fails is not consumed, while the pieces
    // before it stay consumed.
    position_ += piece.size();
    logical_size_ = std::max(logical_size_, position_);
  }
}

Result CuxMemoryMappedFileStream::Read(void* buffer, u64 count, u64* bytes_read) {
  return MappedBoundary([&] {
    u8* next = &Required(static_cast<u8*>(buffer));
    RequireAccess(kOpenRead);
    // Reading at or past the end succeeds with 0 bytes. If a piece fails, bytes_read is not
    // written, though the position may have moved.
    const u64 available = Available(count);
    ForEachPiece(available, ResultReadFailed,
                 [&](ByteView piece) { next = std::ranges::copy(piece, next).out; });
    Report(bytes_read, available);
  });
}

Result CuxMemoryMappedFileStream::Write(const void* buffer, u64 count, u64* bytes_written) {
  return MappedBoundary([&] {
    const u8* next = &Required(static_cast<const u8*>(buffer));
    RequireAccess(kOpenWrite);
    ForEachPiece(count, ResultWriteFailed, [&](ByteSpan piece) {
      std::copy_n(next, piece.size(), piece.data());
      next += piece.size();
    });
    Report(bytes_written, count);
  });
}

Result CuxMemoryMappedFileStream::CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read,
                                         u64* bytes_written) {
  u64 copied = 0;
  const Result result = MappedBoundary([&] {
    CuxStream_i& target = Required(destination);
    RequireAccess(kOpenRead);
    Require(!IsSameObject<CuxStream_i>(*this, target), ResultInvalidArgument);
    // Available would turn a position past the end into an empty copy, so this case needs its own
    // test; Read lets it pass.
    Require(position_ <= logical_size_, ResultReadFailed);
    ForEachPiece(Available(count), ResultReadFailed,
                 [&](ByteView piece) { Check(Deliver(piece, target, copied)); });
  });
  // Failure reports 0 for both counts, even if the target has already taken some pieces.
  if (Failed(result)) copied = 0;
  Report(bytes_read, copied);
  Report(bytes_written, copied);
  return result;
}

Result CuxMemoryMappedFileStream::SetPosition(u64 position) {
  if (!IsOpen()) return ResultNotInitialized;
  // Going past the end makes sense only for a writer, whose next write extends the stream.
  if (position > logical_size_ && !Allows(kOpenWrite)) return ResultAccessDenied;
  position_ = position;
  return ResultOk;
}

Result CuxMemoryMappedFileStream::Seek(i64 offset, u32 origin) {
  return IsOpen() ? SeekLikeFile(*this, offset, origin) : ResultNotInitialized;
}

Result CuxMemoryMappedFileStream::SetSize(u64 size) {
  return MappedBoundary([&] {
    RequireAccess(kOpenWrite);
    Require(size <= platform::kMaxFileOffset, ResultSizeOverflow);
    // Only the numbers change here. The file itself follows when an access needs more room or when
    // Close sets its length.
    logical_size_ = size;
    position_ = std::min(position_, size);
    written_ = true;
  });
}

Result CuxMemoryMappedFileStream::Clone(CuxStream_i** out) {
  if (!IsOpen()) return ResultNotInitialized;
  return out ? CloneIntoMemory(*this, out) : ResultInvalidArgument;
}

Result CuxMemoryMappedFileStream::Open(const char16_t* path, u32 mode, bool open_now) {
  return MappedBoundary([&] {
    Required(path);
    // Tested before Close, so a refused mode leaves the current file open.
    Require((mode & kSharingBits) == 0, ResultAccessDenied);
    Check(Close());
    path_.Assign(path);
    mode_ = mode;
    return open_now ? OpenMapping() : ResultOk;
  });
}

Result CuxMemoryMappedFileStream::Reopen(u32 mode) {
  if (IsOpen()) return ResultNotInitialized;
  if (mode != 0) mode_ = mode;
  return OpenMapping();
}

Result CuxMemoryMappedFileStream::OpenMapping() {
  if (path_.IsEmpty()) return ResultOpenFailed;
  if (mode_ == 0) return ResultWrongOpenState;
  // Reopen can bring in a mode that Open has not tested.
  if ((mode_ & kSharingBits) != 0) return ResultAccessDenied;
  if (const Result result = OpenFile(file_, path_.Text(), mode_); Failed(result)) return result;
  const std::optional<u64> length = file_.Length();
  if (!length) {
    file_.Close();
    return ResultTellFailed;
  }
  // No view is mapped yet; the first access does that, so an empty file opens too.
  logical_size_ = allocated_size_ = *length;
  position_ = 0;
  written_ = false;
  return ResultOk;
}

Result CuxMemoryMappedFileStream::Close() {
  if (!IsOpen()) return ResultNotApplicable;
  // Unmapped before the cut, so that no view reaches past the shortened file. After 70,000 bytes
  // written to an empty file, 131,072 may be allocated, and the cut restores 70,000. A failure
  // here or in the cut leaves the file open, so Close can be called again.
  if (!mapping_.UnmapView()) return ResultUnmapFailed;
  if (written_ && !file_.SetLength(logical_size_)) return ResultFileOperationFailed;
  return file_.Close() ? ResultOk : ResultCloseFailed;
}

Result CuxMemoryMappedFileStream::Flush() {
  if (!IsOpen()) return ResultNotInitialized;
  return mapping_.Flush() ? ResultOk : ResultWriteFailed;
}

Result CuxMemoryMappedFileStream::GetPath(char16_t* buffer, u32* length) {
  if (path_.IsEmpty()) return ResultWrongOpenState;
  ReportPath(path_.Text(), buffer, length);
  return ResultOk;
}

}  // namespace cux
