#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace cux::platform {

using Uuid = std::array<std::uint8_t, 16>;

/// Sixteen bytes from the system's random source.
std::optional<Uuid> NewUuid();

}  // namespace cux::platform
