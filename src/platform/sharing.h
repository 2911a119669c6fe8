#pragma once

#include "platform/file.h"

namespace cux::platform {

/// Announces how a descriptor uses its file, until it is closed. False when that conflicts with
/// another user's announcement. Where the file system has no locks, every claim succeeds.
bool ClaimShare(int descriptor, const FileAccess& access);

/// Whether a user of this library other than this descriptor holds the file. Where the file system
/// has no locks, nobody can be seen.
bool IsHeldByOthers(int descriptor);

/// Keeps the other writers of this library from saving into the file until ReleaseSave or the
/// closing of the descriptor, which must be open for writing. False while another holds it.
bool ClaimSave(int descriptor);
void ReleaseSave(int descriptor);

}  // namespace cux::platform
