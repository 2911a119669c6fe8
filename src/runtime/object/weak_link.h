#pragma once

#include <memory>

#include "runtime/object/component.h"
#include "runtime/object/remembered_cast.h"

namespace cux {

/// An uncounted pointer to a component that reads as null once the component is gone: the way from
/// a child, which a client may keep, to its parent. A client's own object is taken on trust.
template <class T>
class WeakLink {
 public:
  WeakLink& operator=(T* object) {
    // Only a component of ours has a root, and no query hands it out: it is no interface.
    auto* root = RememberedCast<ObjectRoot>(object);
    if (root) lifetime_ = root->Lifetime();
    watched_ = root != nullptr;
    object_ = object;
    return *this;
  }

  T* Get() const { return watched_ && lifetime_.expired() ? nullptr : object_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* object_ = nullptr;
  std::weak_ptr<void> lifetime_;
  bool watched_ = false;
};

}  // namespace cux
