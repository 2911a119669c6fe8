#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "cux/ref.h"
#include "cux/unknown.h"
#include "runtime/object/boundary.h"

// The object model. A class derives from Component<its interfaces>, or from Extended<a base class,
// further interfaces>, implements their operations and is made by MakeObject.

namespace cux {
namespace uxCOMNs {

/// How many components live. Threads that each make and release their objects would take turns at
/// one counter, so the count is spread over counters of their own cache lines. An object may be
/// counted up on one and down on another; the sum, modulo 2 to the 32nd, is right.
class LivingCount {
 public:
  void Up() { Mine().fetch_add(1, std::memory_order_relaxed); }
  void Down() { Mine().fetch_sub(1, std::memory_order_acq_rel); }

  u32 Total() const {
    u32 total = 0;
    for (const Counter& counter : counters_) total += counter.count.load();
    return total;
  }

 private:
  static constexpr std::size_t kCounters = 64;
  /// Threads run on stacks that lie megabytes apart, which tells them apart without the cost of
  /// thread-local storage in a shared library.
  static constexpr int kStackBits = 20;

  struct alignas(64) Counter {
    std::atomic<u32> count = 0;
  };

  std::atomic<u32>& Mine() {
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;
    const char here = 0;
    const auto stack = reinterpret_cast<std::uintptr_t>(&here) >> kStackBits;
    return counters_[(stack * kGolden) >> (64 - std::bit_width(kCounters - 1))].count;
  }

  std::array<Counter, kCounters> counters_;
};

inline constinit LivingCount LivingObjects;

/// References are counted atomically; nothing else is guarded.
struct MultiThreadPolicy {
  static u32 Increment(std::atomic<u32>& count) {
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  static u32 Decrement(std::atomic<u32>& count) {
    return count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
};

class CuxInterfaceImplBase {
 protected:
  std::atomic<u32> references_{0};
};

/// What every component has: its reference count, its place in LivingObjects, and the hooks
/// that a class customises by declaring a member of the same name.
template <class ThreadPolicy>
class CuxInterfaceImplObjectRoot : private CuxInterfaceImplBase {
 public:
  CuxInterfaceImplObjectRoot(const CuxInterfaceImplObjectRoot&) = delete;
  CuxInterfaceImplObjectRoot& operator=(const CuxInterfaceImplObjectRoot&) = delete;

  /// Whether the caller holds the only reference, so that nobody else can reach the object.
  bool HasSingleReference() const { return references_.load(std::memory_order_acquire) == 1; }

 protected:
  /// Hook: QueryInterface refuses an out pointer that is not null on entry.
  static constexpr bool kRequiresNullOut = false;
  /// Hook: runs once the object is whole and counted. It may fail by throwing.
  void OnCreate() {}
  /// Hook: runs before the destructor, while virtual calls still reach the whole object.
  void OnLastRelease() noexcept {}

  CuxInterfaceImplObjectRoot() { LivingObjects.Up(); }
  ~CuxInterfaceImplObjectRoot() { LivingObjects.Down(); }

  u32 CountUp() { return ThreadPolicy::Increment(references_); }
  u32 CountDown() { return ThreadPolicy::Decrement(references_); }

  /// Called at count 0. The dying object may still count references to itself up and down.
  void BeginDying() { references_.store(1, std::memory_order_relaxed); }
};

/// What a component leaves to the links to it: whether it still lives. It lies in front of the
/// component, in the same allocation, which is freed once the component and the last link are gone.
class Lifetime {
 public:
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }
  void End() { ended_.store(true, std::memory_order_release); }

  /// A link holds the allocation, so that it can still ask.
  void Hold() { holders_.fetch_add(1, std::memory_order_relaxed); }
  void Drop() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(this);
  }

 private:
  /// The component itself, and each link.
  std::atomic<u32> holders_{1};
  std::atomic<bool> ended_{false};
};

/// Keeps a component at the alignment that operator new gives.
inline constexpr std::size_t kLifetimeSpace = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(sizeof(Lifetime) <= kLifetimeSpace && std::is_trivially_destructible_v<Lifetime>);

/// The lifetime of the component whose whole object begins at `whole`.
inline Lifetime* LifetimeOf(void* whole) {
  return std::launder(reinterpret_cast<Lifetime*>(static_cast<char*>(whole) - kLifetimeSpace));
}

}  // namespace uxCOMNs

using ObjectRoot = uxCOMNs::CuxInterfaceImplObjectRoot<uxCOMNs::MultiThreadPolicy>;

/// The faces of a class: the last interface of each of its chains.
template <class... Faces>
struct FaceList {
  template <class... More>
  using With = FaceList<Faces..., More...>;
};

/// The base of a class that implements `First` and `Others`.
template <class First, class... Others>
class Component : public ObjectRoot, public First, public Others... {
 public:
  using Faces = FaceList<First, Others...>;
  /// Hook: the face that answers for CuxUnknown_i.
  using IdentityFace = First;

  // Declared again so that the names are not ambiguous between the faces.
  Result QueryInterface(const GUID& iid, void** out) override = 0;
  u32 AddRef() override = 0;
  u32 Release() override = 0;
};

/// The base of a class that adds the interfaces `More` to the component class `Base`.
template <class Base, class... More>
class Extended : public Base, public More... {
 public:
  using Faces = typename Base::Faces::template With<More...>;
  using Base::Base;

  Result QueryInterface(const GUID& iid, void** out) override = 0;
  u32 AddRef() override = 0;
  u32 Release() override = 0;
};

namespace uxCOMNs {

/// Hook: a base class may name `template <class Self> using Outermost`, a layer that goes over
/// each class derived from it, so that the base keeps a rule for operations that they override.
template <class T>
struct OutermostOf {
  using type = T;
};

template <class T>
requires requires { typename T::template Outermost<T>; }
struct OutermostOf<T> {
  using type = typename T::template Outermost<T>;
};

/// The most derived class of every component: supplies the operations of CuxUnknown_i.
template <class T>
class CuxInterfaceImplObject final : public OutermostOf<T>::type {
 public:
  template <class... Args>
  static Ref<CuxInterfaceImplObject> Make(Args&&... args) {
    static_assert(alignof(CuxInterfaceImplObject) <= kLifetimeSpace);
    void* const memory = ::operator new(kLifetimeSpace + sizeof(CuxInterfaceImplObject));
    new (memory) Lifetime;
    CuxInterfaceImplObject* made = nullptr;
    try {
      made = new (static_cast<char*>(memory) + kLifetimeSpace)
          CuxInterfaceImplObject(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(memory);
      throw;
    }
    Ref<CuxInterfaceImplObject> object = made;
    object->OnCreate();
    return object;
  }

  Result QueryInterface(const GUID& iid, void** out) override {
    if (out == nullptr) return ResultNullArgument;
    if (T::kRequiresNullOut && *out != nullptr) return ResultNullArgument;
    *out = FindFace(iid, typename T::Faces{});
    if (*out == nullptr) return ResultNoInterface;
    this->CountUp();
    return ResultOk;
  }

  u32 AddRef() override { return this->CountUp(); }

  u32 Release() override {
    const u32 left = this->CountDown();
    if (left == 0) Destroy();
    return left;
  }

 private:
  template <class... Args>
  explicit CuxInterfaceImplObject(Args&&... args)
      : OutermostOf<T>::type(std::forward<Args>(args)...) {}

  [[gnu::noinline]] void Destroy() {
    Lifetime* const lifetime = LifetimeOf(this);
    lifetime->End();
    this->BeginDying();
    this->OnLastRelease();
    this->~CuxInterfaceImplObject();
    lifetime->Drop();
  }

  template <class Interface>
  static bool ChainHolds(const GUID& iid) {
    if constexpr (std::is_same_v<Interface, CuxUnknown_i>) {
      return false;
    } else {
      return iid == Interface::kIid || ChainHolds<typename Interface::Extends>(iid);
    }
  }

  // All interfaces of one chain share the address of its face.
  template <class... Faces>
  void* FindFace(const GUID& iid, FaceList<Faces...> /*faces*/) {
    if (iid == CuxUnknown_i::kIid) return static_cast<typename T::IdentityFace*>(this);
    void* face = nullptr;
    ((face = !face && ChainHolds<Faces>(iid) ? static_cast<Faces*>(this) : face), ...);
    return face;
  }
};

}  // namespace uxCOMNs

/// A new object of the component class T.
template <class T, class... Args>
Ref<T> MakeObject(Args&&... args) {
  return uxCOMNs::CuxInterfaceImplObject<T>::Make(std::forward<Args>(args)...);
}

/// The creator of class T, as the class tables hold it.
template <class T>
Result ClassCreator(const GUID& iid, void** out) {
  if (out == nullptr) return ResultNullArgument;
  // The query goes to the most derived class, which answers it without a virtual call.
  return RuntimeBoundary(
      [&] { return uxCOMNs::CuxInterfaceImplObject<T>::Make()->QueryInterface(iid, out); });
}

/// Another interface of `object`, or null when it has none such.
template <class Interface, class T>
Ref<Interface> TryQuery(T& object) {
  Ref<Interface> face;
  Ignore(object.QueryInterface(Interface::kIid, face.PutVoid()));
  return face;
}

/// Another interface of `object`; fails with the code of the query.
template <class Interface, class T>
Ref<Interface> Query(T& object) {
  Ref<Interface> face;
  Check(object.QueryInterface(Interface::kIid, face.PutVoid()));
  return face;
}

/// Whether two faces belong to one object.
template <class A, class B>
bool IsSameObject(A& a, B& b) {
  if (static_cast<void*>(&a) == static_cast<void*>(&b)) return true;
  const Ref<CuxUnknown_i> identity = TryQuery<CuxUnknown_i>(a);
  return identity && identity.Get() == TryQuery<CuxUnknown_i>(b).Get();
}

}  // namespace cux
