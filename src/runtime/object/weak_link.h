#pragma once

#include "runtime/object/component.h"
#include "runtime/object/remembered_cast.h"

namespace cux {

/// An uncounted pointer to a component that reads as null once the component is gone: the way from
/// a child, which a client may keep, to its parent. A client's own object is taken on trust.
template <class T>
class WeakLink {
 public:
  WeakLink() = default;
  WeakLink(const WeakLink& other) { Link(other.object_, other.lifetime_); }
  WeakLink& operator=(const WeakLink& other) {
    Link(other.object_, other.lifetime_);
    return *this;
  }
  ~WeakLink() {
    if (lifetime_) lifetime_->Drop();
  }

  WeakLink& operator=(T* object) {
    // Only a component of ours has a root, and no query hands it out: it is no interface.
    const bool ours = RememberedCast<ObjectRoot>(object) != nullptr;
    Link(object, ours ? uxCOMNs::LifetimeOf(dynamic_cast<void*>(object)) : nullptr);
    return *this;
  }

  T* Get() const { return lifetime_ && lifetime_->HasEnded() ? nullptr : object_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  void Link(T* object, uxCOMNs::Lifetime* lifetime) {
    if (lifetime) lifetime->Hold();
    if (lifetime_) lifetime_->Drop();
    object_ = object;
    lifetime_ = lifetime;
  }

  T* object_ = nullptr;
  uxCOMNs::Lifetime* lifetime_ = nullptr;
};

}  // namespace cux
