#pragma once

#include "cux/result.h"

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

}  // namespace cux
