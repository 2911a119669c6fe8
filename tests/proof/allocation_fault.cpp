#include "proof/allocation_fault.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace cux::test {
namespace {

thread_local AllocationFault* armed = nullptr;
thread_local bool in_library = false;

/// Where the shared object or program that holds `code` is loaded.
const void* ModuleOf(void* code) {
  dl_find_object module{};
  return _dl_find_object(code, &module) == 0 ? module.dlfo_map_start : nullptr;
}

/// The toolkit also allocates through the standard library, so the caller alone does not tell.
bool IsCalledByToolkit() {
  static const void* const toolkit = ModuleOf(dlsym(RTLD_DEFAULT, "xmp_init"));
  constexpr int kDepth = 12;
  void* frames[kDepth];
  return std::any_of(frames, frames + backtrace(frames, kDepth),
                     [](void* frame) { return ModuleOf(frame) == toolkit; });
}

void* Allocate(std::size_t size) noexcept {
  if (in_library && armed && armed->Strikes()) return nullptr;
  return std::malloc(size);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

AllocationFault::AllocationFault(std::uint64_t number) : number_(number) { armed = this; }

AllocationFault::~AllocationFault() { armed = nullptr; }

bool AllocationFault::Strikes() {
  if (struck_) return false;
  struck_ = count_++ >= number_ && !IsCalledByToolkit();
  return struck_;
}

LibraryCall::LibraryCall() { in_library = true; }

LibraryCall::~LibraryCall() { in_library = false; }

}  // namespace cux::test

// The sanitizers define each form by itself, so none falls back on another.
void* operator new(std::size_t size) { return cux::test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return cux::test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return cux::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return cux::test::Allocate(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
