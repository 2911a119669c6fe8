#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace cux::platform {

constexpr std::uint64_t kMaxFileOffset = std::numeric_limits<std::int64_t>::max();

/// The unit in which volumes are taken to store files.
constexpr std::uint32_t kClusterSize = 4096;

enum class Creation {
  Never,
  IfMissing,
  Shared,   ///< A new file, with the permissions that the umask leaves.
  Private,  ///< A new file that only its owner can open.
};

/// What tells whether a file is still the one that was read, as it was: which file it is, its
/// length and the time of its last change.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t length = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;

  bool operator==(const FileVersion&) const = default;
};

struct FileAccess {
  bool read = false;
  bool write = false;
  bool truncate = false;
  bool share_read = false;
  bool share_write = false;
  Creation creation = Creation::Never;
  /// For a reader that reads the file at once, to which a folder or a pipe answers with a failure.
  /// Its open takes no status of the file, a system call of its own, and so knows neither the
  /// file's length nor its version.
  bool reads_at_once = false;
};

/// An open regular file. Transfers are repeated until they are whole, and take their own offsets.
/// Sharing is advisory: it binds only the users of this class, in any process.
class CuxFile {
 public:
  CuxFile() = default;
  CuxFile(const CuxFile&) = delete;
  CuxFile& operator=(const CuxFile&) = delete;
  /// Closes this file and takes the other's place; the other is left closed.
  CuxFile& operator=(CuxFile&& other) noexcept;
  ~CuxFile() { Close(); }

  /// The file must be closed. It is truncated only once its other users are known to allow that.
  bool Open(const char* name, const FileAccess& access);
  bool Open(const std::string& name, const FileAccess& access) {
    return Open(name.c_str(), access);
  }
  /// The file must be closed. Opens a new, empty file in `folder` for reading and writing that no
  /// folder lists, so that nobody else can open it and it goes with its last descriptor, also when
  /// the process is killed.
  bool OpenUnnamed(const std::string& folder);
  /// The file is closed afterwards, even when that fails.
  bool Close();
  bool IsOpen() const { return descriptor_ >= 0; }

  /// The number of bytes read, which is short only at the end of the file.
  std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
  /// The number of bytes written, which is short only on failure.
  std::size_t Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;

  std::optional<std::uint64_t> Length() const;
  /// Costs no system call; nothing where the open took no status.
  std::optional<std::uint64_t> LengthAtOpen() const {
    return version_at_open_ ? std::optional(version_at_open_->length) : std::nullopt;
  }
  /// As the file was when it was opened; costs no system call.
  const std::optional<FileVersion>& VersionAtOpen() const { return version_at_open_; }
  /// Nothing once a file that was opened by name has lost its last name.
  std::optional<FileVersion> Version() const;
  /// The bytes that the volume has left for this user.
  std::optional<std::uint64_t> FreeRoom() const;
  bool SetLength(std::uint64_t length) const;
  /// Reserves disk space for a range, extending the file to its end.
  bool Allocate(std::uint64_t offset, std::uint64_t length) const;
  bool Sync() const;
  /// False once a file that was opened by name has lost its last name: what is written then
  /// reaches nobody.
  bool IsLinked() const;

  /// An exclusive advisory lock on the whole file, which closing also ends.
  bool TryLock() const;
  bool Unlock() const;

  int Descriptor() const { return descriptor_; }
  const FileAccess& Access() const { return access_; }

 private:
  friend class CuxSuccessor;

  int descriptor_ = -1;
  std::optional<FileVersion> version_at_open_;
  FileAccess access_;
  bool named_ = true;
  bool created_ = false;
};

/// How a step of a replacement went. Neither failure has touched the old file.
enum class Succession {
  Done,
  /// Begin: a new file could not stand in for the old one unseen. Commit: the old file is no
  /// longer as expected, or its name no longer leads to it, or the new file could not take it.
  Refused,
  /// The new file could not be made, or brought to the disk: the volume is full or has no inode
  /// left, the process may open no more files, the disk fails.
  Failed,
};

/// A new file beside an open one, written in full before it takes the open file's name, so that
/// whoever opens that name finds the old content or the new one, whenever the process or the
/// power stops. Until Commit, the old file is not touched; a successor that is not committed
/// leaves nothing behind once it is closed, and one that a killed process leaves behind has a
/// name that tells whose it is (MakeSuccessorName).
class CuxSuccessor {
 public:
  CuxSuccessor() = default;
  CuxSuccessor(const CuxSuccessor&) = delete;
  CuxSuccessor& operator=(const CuxSuccessor&) = delete;
  ~CuxSuccessor();

  /// Opens `successor`, which must be closed, as the new file for `file`, which was opened as
  /// `name`: for reading and writing, with the claims on sharing of `file`. The new file lies in
  /// the folder where `file` lies now. Refused where it could not stand in for the old one unseen:
  /// the old one has another link or no name that leads to it, its folder may not be written, or
  /// its owner, group, permissions or extended attributes may not be given to the new one.
  Succession Begin(const CuxFile& file, const std::string& name, CuxFile& successor);
  /// Brings `successor` to the disk, gives it the old file's name and makes it `file`, whose old
  /// descriptor is closed. A failure leaves both as they were; so does a file that is no longer as
  /// `expected`, where that is given.
  Succession Commit(CuxFile& successor, CuxFile& file, const std::optional<FileVersion>& expected);

 private:
  int folder_ = -1;
  /// The most bytes of a name in the folder.
  std::size_t longest_name_ = 0;
  /// The old file's permissions, which writes could take bits from, so they come last.
  unsigned permissions_ = 0;
  std::string base_name_;
  /// The name that the new file has until it takes the old one's; empty while it has none.
  std::string temp_name_;
};

}  // namespace cux::platform
