#include "platform/random.h"

#include <sys/random.h>

#include "platform/system_call.h"

namespace cux::platform {

std::optional<Uuid> NewUuid() {
  Uuid uuid;
  if (Retrying(::getrandom, uuid.data(), uuid.size(), 0U) != std::ssize(uuid)) return std::nullopt;
  return uuid;
}

}  // namespace cux::platform
