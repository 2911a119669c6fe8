#include "runtime/object/per_thread.h"

#include <utility>

namespace cux {

ThreadObjects::~ThreadObjects() {
  // Once the key is gone no exiting thread releases its object, so what is left is ours to delete.
  key_.Delete();
  while (first_) delete std::exchange(first_, first_->next_);
}

ThreadObject* ThreadObjects::Adopt(std::unique_ptr<ThreadObject> object) noexcept {
  if (!key_.Set(object.get())) return nullptr;
  const std::lock_guard held(lock_);
  object->owner_ = this;
  object->next_ = first_;
  if (first_) first_->previous_ = object.get();
  first_ = object.get();
  return object.release();
}

void ThreadObjects::Release(void* object) {
  const std::unique_ptr<ThreadObject> owned(static_cast<ThreadObject*>(object));
  ThreadObjects& owner = *owned->owner_;
  const std::lock_guard held(owner.lock_);
  (owned->previous_ ? owned->previous_->next_ : owner.first_) = owned->next_;
  if (owned->next_) owned->next_->previous_ = owned->previous_;
}

}  // namespace cux
