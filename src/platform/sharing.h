#pragma once

#include "platform/file.h"

namespace cux::platform {

/// Announces how a descriptor uses its file, until it is closed. False when that conflicts with
/// another user's announcement. Where the file system has no locks, every claim succeeds.
bool ClaimShare(int descriptor, const FileAccess& access);

}  // namespace cux::platform
