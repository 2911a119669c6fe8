#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "cux/result.h"
#include "runtime/object/boundary.h"

namespace cux {

/// A process-wide object that is built on first use and destroyed when the library is unloaded.
class ManagedGlobalObject {
 public:
  virtual ~ManagedGlobalObject() = default;

  /// Gives up all that the object owns and deletes it.
  virtual void Destroy() noexcept = 0;

  /// Hands the object to the registry; a second time gives ResultLookupTableInitFailed.
  Result Register();

 private:
  friend void DestroyManagedGlobals() noexcept;

  bool registered_ = false;
  ManagedGlobalObject* next_ = nullptr;
};

/// Destroys the registered objects, oldest first. Runs at unload.
void DestroyManagedGlobals() noexcept;

/// The one `T` of the process, built and registered on first use. Once built it is only read, so
/// finding it takes no lock. `T::Destroy` calls `Forget` before it deletes the object.
template <class T>
class ManagedGlobal {
 public:
  static T& Get() {
    if (T* object = instance_.load(std::memory_order_acquire)) return *object;
    return Build();
  }

  static void Forget() noexcept { instance_.store(nullptr, std::memory_order_release); }

 private:
  /// Out of line, so that finding the object is a load where it is asked for.
  [[gnu::noinline]] static T& Build() {
    const std::lock_guard lock(creation_lock_);
    if (instance_.load(std::memory_order_relaxed) == nullptr) {
      auto object = std::make_unique<T>();
      Check(object->Register());
      instance_.store(object.release(), std::memory_order_release);
    }
    return *instance_.load(std::memory_order_relaxed);
  }

  static constinit inline std::atomic<T*> instance_ = nullptr;
  static constinit inline std::mutex creation_lock_;
};

}  // namespace cux
