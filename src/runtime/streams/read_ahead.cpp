#include "runtime/streams/read_ahead.h"

#include <algorithm>
#include <new>

namespace cux {

bool ReadAhead::Fill(Window& window, u64 offset) {
  // Asking for more than the file has would take a second call to find its end.
  const u64 left = length_ && *length_ > offset ? *length_ - offset : window.most;
  const auto wanted = static_cast<std::size_t>(std::min<u64>(left, window.most));
  if (window.room_size < wanted) {
    // Without the memory, the file answers itself.
    window.length = window.room_size = 0;
    window.room.reset(new (std::nothrow) u8[wanted]);
    if (!window.room) return false;
    window.room_size = wanted;
  }
  const std::optional<std::size_t> length = file_.Read(offset, {window.room.get(), wanted});
  window.offset = offset;
  window.length = length.value_or(0);
  // A read that comes short has found the end of the file, unless it began beyond the end.
  const bool found_end = length && *length < wanted && (*length != 0 || offset == 0);
  if (found_end && !length_) length_ = offset + *length;
  return length.has_value();
}

std::optional<std::size_t> ReadAhead::Read(u64 offset, ByteSpan buffer) {
  const bool in_head = Fits(offset, buffer.size(), kHeadSize);
  if (buffer.empty() || (!in_head && buffer.size() >= kPageSize)) return file_.Read(offset, buffer);

  Window& window = in_head ? head_ : page_;
  if (!window.Holds(offset, buffer.size()) && !Fill(window, in_head ? 0 : offset)) {
    return file_.Read(offset, buffer);
  }
  const std::size_t skipped = std::min<u64>(offset - window.offset, window.length);
  const std::size_t count = std::min(buffer.size(), window.length - skipped);
  std::copy_n(window.room.get() + skipped, count, buffer.data());
  return count;
}

std::optional<u64> ReadAhead::Length() {
  if (!length_) length_ = file_.Length();
  return length_;
}

void ReadAhead::Forget() {
  length_.reset();
  head_.length = page_.length = 0;
}

}  // namespace cux
