#pragma once

#include <cerrno>

namespace cux::platform {

/// Repeats a system call that a signal interrupts.
template <class Call, class... Args>
auto Retrying(Call call, Args... args) {
  while (true) {
    const auto result = call(args...);
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace cux::platform
