#include "platform/random.h"

#include <sys/random.h>

#include "platform/system_call.h"

namespace cux::platform {

std::optional<Uuid> NewUuid() {
  Uuid uuid;
  if (Retrying(::getrandom, uuid.data(), uuid.size(), 0U) != std::ssize(uuid)) return std::nullopt;
  return uuid;
}

std::string FormatUuidText(const Uuid& uuid) {
  std::string text;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    const char* digits = i == 6 || i == 7 ? "0123456789abcdef" : "0123456789ABCDEF";
    text += {digits[uuid[i] >> 4], digits[uuid[i] & 0xF]};
  }
  return text;
}

}  // namespace cux::platform
