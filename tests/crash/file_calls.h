#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/bytes.h"

// This program defines the C library's functions that change files, so that the library's calls
// come here first. While a FileCalls lives, those that touch a file of its folder are numbered,
// recorded and, on demand, made to fail as a dying process would; all others pass untouched.

namespace cux::test {

/// A file by its identity, which renames and links do not change.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;

  auto operator<=>(const FileId&) const = default;
};

/// A call that changes a file of the folder, or the folder, as the disk would see it.
struct FileCall {
  enum class Kind {
    Create,      ///< `name` now names the new, empty `file`; an unnamed file has no name.
    Write,       ///< `bytes` at `offset` of `file`.
    Resize,      ///< `file` has `offset` bytes.
    Sync,        ///< What `file` holds is on the disk; for the folder, what it lists.
    SyncAll,     ///< Everything is on the disk.
    Rename,      ///< `name` is now called `to`.
    Exchange,    ///< `name` and `to` swap.
    Link,        ///< `to` also names `file`.
    Unlink,      ///< `name` is gone.
    Attributes,  ///< Mode, owner, times or extended attributes: nothing a reader of bytes sees.
  };

  std::string function;  ///< As the program called it, for messages.
  Kind kind = Kind::Attributes;
  bool done = false;  ///< Whether it took effect; a refused or failed call changed nothing.
  FileId file = {};
  std::string name = {};
  std::string to = {};
  std::uint64_t offset = 0;
  Blob bytes = {};
};

/// What befalls the calls of the folder. Calls are numbered from 0 as they come.
struct Fault {
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  /// The process dies before this call: it and every later one fail with EIO and change nothing.
  std::size_t kill_at = kNever;
  /// When the killing call is a write, it first takes effect up to this offset of the file.
  std::uint64_t torn_at = 0;
  /// Every call that would make a new file fails with this error number and changes nothing, as
  /// on a volume with no room or no inode left, or in a process with no descriptor free; 0 for
  /// none.
  int creation_error = 0;
};

/// Watches the changing calls on the files directly in `folder` and on the folder itself, while it
/// lives. One at a time.
class FileCalls {
 public:
  FileCalls(const std::filesystem::path& folder, Fault fault = {});
  FileCalls(const FileCalls&) = delete;
  FileCalls& operator=(const FileCalls&) = delete;
  ~FileCalls();

  /// Every call so far, in order; those from the fault on have `done` false.
  std::vector<FileCall> Journal() const;
  bool HasStruck() const;
};

/// The identity of a file or folder that exists.
FileId IdOf(const std::filesystem::path& path);

}  // namespace cux::test
