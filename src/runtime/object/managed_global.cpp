#include "runtime/object/managed_global.h"

#include <mutex>
#include <utility>

namespace cux {
namespace {

// Neither needs a constructor or a destructor to run, so both outlast the host's static objects.
constinit std::mutex ManagedGlobalRegistryLock;
constinit ManagedGlobalObject* ManagedGlobalRegistry = nullptr;

}  // namespace

Result ManagedGlobalObject::Register() {
  const std::lock_guard lock(ManagedGlobalRegistryLock);
  if (registered_) return ResultLookupTableInitFailed;
  ManagedGlobalObject** end = &ManagedGlobalRegistry;
  while (*end) end = &(*end)->next_;
  *end = this;
  registered_ = true;
  return ResultOk;
}

void DestroyManagedGlobals() noexcept {
  while (ManagedGlobalRegistry) {
    std::exchange(ManagedGlobalRegistry, ManagedGlobalRegistry->next_)->Destroy();
  }
}

}  // namespace cux
