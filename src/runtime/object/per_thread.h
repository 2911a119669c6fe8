#pragma once

#include <concepts>
#include <memory>
#include <mutex>

#include "platform/thread_key.h"
#include "runtime/object/boundary.h"

namespace cux {

class ThreadObjects;

/// What one thread owns of a ThreadObjects.
class ThreadObject {
 public:
  ThreadObject() = default;
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;
  virtual ~ThreadObject() = default;

 private:
  friend class ThreadObjects;

  ThreadObjects* owner_ = nullptr;
  ThreadObject* previous_ = nullptr;
  ThreadObject* next_ = nullptr;
};

/// An object of each thread that adopted one, deleted when its thread exits or with this,
/// whichever comes first. Nothing of it stays behind when the library is unloaded.
class ThreadObjects {
 public:
  ThreadObjects() noexcept : key_(&Release) {}
  ThreadObjects(const ThreadObjects&) = delete;
  ThreadObjects& operator=(const ThreadObjects&) = delete;
  ~ThreadObjects();

  /// The calling thread's object; null until it adopts one.
  ThreadObject* Find() const noexcept { return static_cast<ThreadObject*>(key_.Get()); }
  /// False when the system had no key to spare, so that no thread can adopt an object.
  bool CanAdopt() const noexcept { return key_.Valid(); }
  /// Makes `object` the calling thread's, which has none; null, and the object deleted, when the
  /// system keeps no pointer for the thread.
  ThreadObject* Adopt(std::unique_ptr<ThreadObject> object) noexcept;

 private:
  /// Runs on a thread's way out.
  static void Release(void* object);

  platform::ThreadKey key_;
  /// Guards the list, which a thread changes only when it adopts and when it exits.
  std::mutex lock_;
  ThreadObject* first_ = nullptr;
};

/// A `T` of each thread that asks for one.
template <std::derived_from<ThreadObject> T>
class PerThread {
 public:
  /// The calling thread's `T`, made on its first call; null when memory or the system's keys
  /// run out.
  T* Get() noexcept {
    if (ThreadObject* object = objects_.Find()) return static_cast<T*>(object);
    if (!objects_.CanAdopt()) return nullptr;
    std::unique_ptr<T> made;
    Ignore(RuntimeBoundary([&] { made = std::make_unique<T>(); }));
    return made ? static_cast<T*>(objects_.Adopt(std::move(made))) : nullptr;
  }

 private:
  ThreadObjects objects_;
};

}  // namespace cux
