#include "runtime/streams/read_ahead.h"

#include <algorithm>
#include <new>

#include "runtime/object/managed_global.h"
#include "runtime/object/per_thread.h"

namespace cux {
namespace {

/// The room of a full head that the last stream of a thread left, for the thread's next open to
/// take. Every read of a file opens a stream, and a room of that size would otherwise go through
/// the slow paths of the allocator at each open and close. Each thread keeps one room at most,
/// which goes when the thread does, and no thread waits for another.
class SpareHeads final : public ManagedGlobalObject {
 public:
  /// Null when the thread has none, or no place to keep one.
  static std::unique_ptr<u8[]> Take() noexcept {
    Spare* spare = Find();
    return spare ? std::move(spare->room) : nullptr;
  }

  /// Freed where the thread keeps one already.
  static void Give(std::unique_ptr<u8[]> room) noexcept {
    Spare* spare = Find();
    if (spare && !spare->room) spare->room = std::move(room);
  }

  void Destroy() noexcept override {
    ManagedGlobal<SpareHeads>::Forget();
    delete this;
  }

 private:
  struct Spare final : ThreadObject {
    std::unique_ptr<u8[]> room;
  };

  static Spare* Find() noexcept {
    SpareHeads* heads = nullptr;
    Ignore(RuntimeBoundary([&] { heads = &ManagedGlobal<SpareHeads>::Get(); }));
    return heads ? heads->spares_.Get() : nullptr;
  }

  PerThread<Spare> spares_;
};

}  // namespace

ReadAhead::~ReadAhead() {
  // A room as large as the head's may hold what was read there; only the bytes that the next
  // stream reads into it are ever shown again, since a window shows no more than its length.
  if (head_.room_size == kHeadSize) SpareHeads::Give(std::move(head_.room));
}

std::unique_ptr<u8[]> ReadAhead::NewRoom(std::size_t size) {
  if (size == kHeadSize) {
    if (std::unique_ptr<u8[]> spare = SpareHeads::Take()) return spare;
  }
  return std::unique_ptr<u8[]>(new (std::nothrow) u8[size]);
}

bool ReadAhead::Fill(Window& window, u64 offset) {
  // Asking for more than the file has would take a second call to find its end.
  const u64 left = length_ && *length_ > offset ? *length_ - offset : window.most;
  const auto wanted = static_cast<std::size_t>(std::min<u64>(left, window.most));
  if (window.room_size < wanted) {
    // Without the memory, the file answers itself.
    window.length = window.room_size = 0;
    window.room = NewRoom(wanted);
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
