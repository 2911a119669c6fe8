#include "runtime/streams/read_ahead.h"

#include <algorithm>

namespace cux {

std::optional<std::size_t> ReadAhead::Read(u64 offset, ByteSpan buffer) {
  if (buffer.empty() || buffer.size() >= kPageSize) return file_.Read(offset, buffer);

  const bool in_first = Fits(offset, buffer.size(), kPageSize);
  Page& page = in_first ? first_ : latest_;
  if (!page.Holds(offset, buffer.size())) {
    page.offset = in_first ? 0 : offset;
    // Asking for more than the file has would take a second call to find its end.
    const u64 left = length_ && *length_ > page.offset ? *length_ - page.offset : kPageSize;
    const std::optional<std::size_t> length =
        file_.Read(page.offset, ByteSpan(page.bytes).first(std::min<u64>(left, kPageSize)));
    page.length = length.value_or(0);
    if (!length) return file_.Read(offset, buffer);
  }
  const std::size_t skipped = std::min<u64>(offset - page.offset, page.length);
  const std::size_t count = std::min(buffer.size(), page.length - skipped);
  std::copy_n(page.bytes.data() + skipped, count, buffer.data());
  return count;
}

std::optional<u64> ReadAhead::Length() {
  if (!length_) length_ = file_.Length();
  return length_;
}

void ReadAhead::Forget() {
  length_.reset();
  first_.length = latest_.length = 0;
}

}  // namespace cux
