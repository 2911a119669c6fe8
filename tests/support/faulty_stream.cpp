/*
 * Implements a stream over the string content that fails on a chosen call, to test how callers
 * cope. Read and CopyTo share one call counter, Write has its own, and the position and size calls
 * share a third. A kill during a write is lasting: later writes and size changes fail as well,
 * while reading still works. The totals of bytes moved let a test measure the traffic.
 */
#include "support/faulty_stream.h"

#include <algorithm>

namespace cux::test {

Result FaultyStream::QueryInterface(const GUID& iid, void** out) {
  *out = iid == CuxStream_i::kIid || iid == CuxUnknown_i::kIid ? this : nullptr;
  if (!*out) return ResultNoInterface;
  // The caller receives a reference of its own, while a refused interface leaves null in out.
  AddRef();
  return ResultOk;
}

Result FaultyStream::Read(void* buffer, std::uint64_t count, std::uint64_t* done) {
  if (done) *done = 0;
  // The counter advances on the failing call too, so a retry gets past it.
  if (reads++ == failing_read) return ResultReadFailed;
  // A position past the end is allowed and reads nothing. Without this check, copy would throw for
  // it.
  if (position_ >= content.size()) return ResultOk;
  count = content.copy(static_cast<char*>(buffer), count, position_);
  position_ += count;
  bytes_read += count;
  if (done) *done = count;
  return ResultOk;
}

Result FaultyStream::Write(const void* buffer, std::uint64_t count, std::uint64_t* done) {
  if (done) *done = 0;
  killed |= writes == killing_write;
  if (writes++ == failing_write || killed) return ResultWriteFailed;
  // Lowering count here makes a short write succeed with a smaller done, unlike running out of
  // room, which is reported as a failure below.
  count = std::min(count, max_write);
  // The limit stops growth but not overwriting. With max_size 10, 6 bytes of content and position
  // 8, a write of 5 that max_write does not cut takes 2, fills the gap at 6 and 7 with zeros, and
  // fails.
  const std::uint64_t limit = std::max<std::uint64_t>(max_size, content.size());
  const std::uint64_t taken = position_ < limit ? std::min(count, limit - position_) : 0;
  if (taken != 0) {
    content.resize(std::max<std::uint64_t>(content.size(), position_ + taken));
    content.replace(position_, taken, static_cast<const char*>(buffer), taken);
  }
  position_ += taken;
  bytes_written += taken;
  if (done) *done = taken;
  return taken == count ? ResultOk : ResultWriteFailed;
}

Result FaultyStream::GetPosition(std::uint64_t* position) {
  if (measures++ == failing_measure) return ResultFileOperationFailed;
  *position = position_;
  return ResultOk;
}

Result FaultyStream::SetPosition(std::uint64_t position) {
  if (measures++ == failing_measure) return ResultFileOperationFailed;
  // Seek adds in unsigned arithmetic, so going 5 back from position 3 wraps to a huge number. Its
  // top bit is set, which makes it negative here.
  if (static_cast<std::int64_t>(position) < 0) return ResultSeekFailed;
  position_ = position;
  return ResultOk;
}

Result FaultyStream::Seek(std::int64_t offset, std::uint32_t origin) {
  const std::uint64_t origins[] = {0, position_, content.size()};
  // The origin is checked before it serves as an index, and a bad one does not count as a measure.
  return origin > kSeekEnd ? ResultInvalidArgument : SetPosition(origins[origin] + offset);
}

Result FaultyStream::SetSize(std::uint64_t size) {
  if (measures++ == failing_measure || killed) return ResultFileOperationFailed;
  // Shrinking is allowed even when the result is still above max_size.
  if (size > content.size() && size > max_size) return ResultFileOperationFailed;
  content.resize(size);
  position_ = std::min(position_, size);
  return ResultOk;
}

Result FaultyStream::GetSize(std::uint64_t* size) {
  if (measures++ == failing_measure) return ResultFileOperationFailed;
  *size = content.size();
  return ResultOk;
}

Result FaultyStream::CopyTo(CuxStream_i* destination, std::uint64_t count, std::uint64_t* read,
                            std::uint64_t* written) {
  if (destination == this) return ResultInvalidArgument;
  if (written) *written = 0;
  // Straight from the content, so that only the library's own code allocates.
  const std::uint64_t first = std::min<std::uint64_t>(position_, content.size());
  const std::uint64_t length = std::min(count, content.size() - first);
  if (read) *read = 0;
  if (reads++ == failing_read) return ResultReadFailed;
  if (read) *read = length;
  // The position moves before the destination is written, so it stays advanced when that write
  // fails or falls short.
  position_ += length;
  bytes_read += length;
  return length == 0 ? ResultOk : destination->Write(content.data() + first, length, written);
}

Result FaultyStream::GetMode(std::uint32_t* mode) {
  *mode = kOpenReadWrite;
  return ResultOk;
}

}  // namespace cux::test
