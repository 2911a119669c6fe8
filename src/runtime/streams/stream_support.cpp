/*
 * Builds seeking, copying, cloning and flushing out of a stream's own basic operations, for the
 * stream classes to share. CopyInChunks alternates one read into its buffer with one Deliver until
 * the count is met or the source runs short; CloneIntoMemory reads the whole source straight into
 * a new memory stream. Barrier has no RuntimeBoundary of its own, unlike those two, so its failure
 * goes on to the caller.
 */
#include "runtime/streams/stream_support.h"

#include "platform/file.h"
#include "runtime/io/stream_io.h"
#include "runtime/object/remembered_cast.h"
#include "runtime/pod_array.h"

namespace cux {
namespace {

constexpr u64 kCopyChunkSize = u64{100} * platform::kClusterSize;

}  // namespace

Result SeekLikeFile(CuxStream_i& stream, i64 offset, u32 origin) {
  if (origin > kSeekEnd) return ResultInvalidArgument;
  u64 from = 0;
  if (origin != kSeekStart) {
    const Result result = origin == kSeekEnd ? stream.GetSize(&from) : stream.GetPosition(&from);
    if (Failed(result)) return result;
  }
  // A negative offset becomes a huge unsigned number, and the sum wraps round to the right place:
  // from 10, an offset of -3 gives 7. With -11 the sum ends at the top of the range, above `from`,
  // which shows that the target lies before the start.
  const u64 to = from + static_cast<u64>(offset);
  const bool wrapped = offset < 0 ? to > from : to < from;
  return wrapped ? ResultSeekFailed : stream.SetPosition(to);
}

Result Deliver(ByteView bytes, CuxStream_i& destination, u64& total) {
  // A stream may take a part and call that a success, as a pipe does; only no progress is failure.
  while (!bytes.empty()) {
    u64 taken = 0;
    const Result result = destination.Write(bytes.data(), bytes.size(), &taken);
    // The count is the destination's own claim, so it is bounded before subspan relies on it. It
    // is added before the result is looked at, so what a failing write did take still counts.
    taken = std::min<u64>(taken, bytes.size());
    total += taken;
    if (Failed(result)) return result;
    if (taken == 0) return ResultFileOperationFailed;
    bytes = bytes.subspan(taken);
  }
  return ResultOk;
}

Result CopyInChunks(CuxStream_i& source, CuxStream_i& destination, u64 count, u64* bytes_read,
                    u64* bytes_written) {
  if (IsSameObject(source, destination)) return ResultInvalidArgument;
  u64 read = 0;
  u64 written = 0;
  const Result result = RuntimeBoundary([&] {
    uxContainer::pod_array<u8, 32> buffer(std::min(count, kCopyChunkSize));
    while (read < count) {
      const u64 wanted = std::min<u64>(count - read, buffer.size());
      const ByteView chunk = ReadSome(source, {buffer.data(), wanted});
      read += chunk.size();
      Check(Deliver(chunk, destination, written));
      // A short chunk ends the copy as a success; only `bytes_read` tells the caller.
      if (chunk.size() < wanted) break;
    }
  });
  Report(bytes_read, read);
  Report(bytes_written, written);
  return result;
}

Result CloneIntoMemory(CuxStream_i& source, CuxStream_i** out) {
  return RuntimeBoundary([&] {
    CuxStream_i*& result = Required(out);
    const CuxStreamPositionGuard position(source);
    Ref<CuxMemoryStream_i> copy = NewMemoryStream();
    ResizeTo(*copy, SizeOf(source));
    ReadExactAt(source, 0, BytesOf(*copy), ResultReadFailed);
    result = copy.Detach();
  });
}

FileBacked* AsFileBacked(CuxStream_i& stream) { return RememberedCast<FileBacked>(&stream); }

void Barrier(CuxStream_i& stream) {
  if (FileBacked* file = AsFileBacked(stream)) Require(file->Sync(), ResultFileOperationFailed);
}

// Adds no terminating NUL, and the buffer must have room for the whole path.
void ReportPath(std::u16string_view path, char16_t* buffer, u32* length) {
  if (length) *length = static_cast<u32>(path.size());
  if (buffer) std::ranges::copy(path, buffer);
}

}  // namespace cux
