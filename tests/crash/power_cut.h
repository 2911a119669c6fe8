#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crash/file_calls.h"

namespace cux::test {

/// What the disk may give for one name of the folder after a power cut.
struct DiskState {
  std::string label;
  /// Nothing when the name is gone.
  std::optional<Blob> bytes;
};

/// The states in which a power cut right after `calls` may leave the file `name` of a folder that
/// held only it, as `original`, on the disk before them.
///
/// A cut loses what was written to a file since its last sync, and what was done to the folder's
/// names since the folder's last sync. Of the lost writes, any one may yet have reached the disk
/// whole, or its first sector alone, for a disk writes sectors in no order that a program sees. So
/// the states are: the names as last synced or as they are, each with every lost write lost, every
/// one kept, or one of them kept whole or as its first sector.
std::vector<DiskState> PowerCutStates(const std::string& name, const FileId& folder,
                                      const FileId& file, const Blob& original,
                                      std::span<const FileCall> calls);

}  // namespace cux::test
