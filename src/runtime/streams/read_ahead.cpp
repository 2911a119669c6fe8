#include "runtime/streams/read_ahead.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#include "runtime/object/managed_global.h"

namespace cux {
namespace {

/// The rooms of full heads that closed streams left, for the next opens to take. Every read of a
/// file opens a stream, and a room of that size would otherwise go through the slow paths of the
/// allocator at each open and close. A few are kept, for a few threads that read side by side.
class SpareHeads final : public ManagedGlobalObject {
 public:
  /// Null when none is left, or the store cannot be had.
  static std::unique_ptr<u8[]> Take() noexcept {
    SpareHeads* spares = Find();
    if (!spares) return nullptr;
    const std::lock_guard held(spares->lock_);
    return spares->count_ == 0 ? nullptr : std::move(spares->rooms_[--spares->count_]);
  }

  /// What the store has no place for is freed.
  static void Give(std::unique_ptr<u8[]> room) noexcept {
    SpareHeads* spares = Find();
    if (!spares) return;
    const std::lock_guard held(spares->lock_);
    if (spares->count_ < kKept) spares->rooms_[spares->count_++] = std::move(room);
  }

  void Destroy() noexcept override {
    ManagedGlobal<SpareHeads>::Forget();
    delete this;
  }

 private:
  static constexpr std::size_t kKept = 4;

  static SpareHeads* Find() noexcept {
    SpareHeads* spares = nullptr;
    Ignore(RuntimeBoundary([&] { spares = &ManagedGlobal<SpareHeads>::Get(); }));
    return spares;
  }

  std::mutex lock_;
  std::array<std::unique_ptr<u8[]>, kKept> rooms_;
  std::size_t count_ = 0;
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
