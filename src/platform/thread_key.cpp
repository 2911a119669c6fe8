#include "platform/thread_key.h"

#include <pthread.h>

#include <type_traits>

namespace cux::platform {

static_assert(std::is_same_v<pthread_key_t, unsigned>);

ThreadKey::ThreadKey(Release release) noexcept
    : valid_(::pthread_key_create(&key_, release) == 0) {}

void ThreadKey::Delete() noexcept {
  if (valid_) ::pthread_key_delete(key_);
  valid_ = false;
}

void* ThreadKey::Get() const noexcept { return valid_ ? ::pthread_getspecific(key_) : nullptr; }

bool ThreadKey::Set(void* value) const noexcept {
  return valid_ && ::pthread_setspecific(key_, value) == 0;
}

}  // namespace cux::platform
