#pragma once

namespace cux::platform {

/// A pointer of each thread. When a thread that set one exits, the system hands it to `release`.
/// Unlike a thread_local object with a destructor, it keeps nothing loaded: once the key is
/// deleted the system forgets the pointers, and whoever set them frees what is left.
class ThreadKey {
 public:
  using Release = void (*)(void* value);

  /// Without a key, when the system has none to spare, Get finds nothing and Set fails.
  explicit ThreadKey(Release release) noexcept;
  ThreadKey(const ThreadKey&) = delete;
  ThreadKey& operator=(const ThreadKey&) = delete;
  ~ThreadKey() { Delete(); }

  /// From here on no exiting thread hands its pointer to `release`, and Get finds nothing.
  void Delete() noexcept;

  bool Valid() const noexcept { return valid_; }
  /// The calling thread's pointer; null when it set none.
  void* Get() const noexcept;
  bool Set(void* value) const noexcept;

 private:
  unsigned key_ = 0;
  bool valid_ = false;
};

}  // namespace cux::platform
