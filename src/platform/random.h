#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cux::platform {

using Uuid = std::array<std::uint8_t, 16>;

/// Sixteen bytes from the system's random source.
std::optional<Uuid> NewUuid();

/// The bytes in their order, as in "0A1B2C3D-4E5F-6a7b-8C9D-AEBFC0D1E2F3": only the third group is
/// in lower case.
std::string FormatUuidText(const Uuid& uuid);

}  // namespace cux::platform
