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

struct FileAccess {
  bool read = false;
  bool write = false;
  bool truncate = false;
  bool share_read = false;
  bool share_write = false;
  Creation creation = Creation::Never;
};

/// An open regular file. Transfers are repeated until they are whole, and take their own offsets.
/// Sharing is advisory: it binds only the users of this class, in any process.
class CuxFile {
 public:
  CuxFile() = default;
  CuxFile(const CuxFile&) = delete;
  CuxFile& operator=(const CuxFile&) = delete;
  ~CuxFile() { Close(); }

  /// The file must be closed. It is truncated only once its other users are known to allow that.
  bool Open(const std::string& name, const FileAccess& access);
  /// The file must be closed. Opens a new, empty file in `folder` for reading and writing that no
  /// folder lists, so that nobody else can open it and it goes with its last descriptor, also when
  /// the process is killed.
  bool OpenUnnamed(const std::string& folder);
  /// The file is closed afterwards, even when that fails.
  bool Close();
  bool IsOpen() const { return descriptor_ >= 0; }
  /// Whether Open made the file, which was missing.
  bool Created() const { return created_; }

  /// The number of bytes read, which is short only at the end of the file.
  std::optional<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
  /// The number of bytes written, which is short only on failure.
  std::size_t Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) const;

  std::optional<std::uint64_t> Length() const;
  /// Costs no system call.
  std::uint64_t LengthAtOpen() const { return length_at_open_; }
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

 private:
  int descriptor_ = -1;
  std::uint64_t length_at_open_ = 0;
  bool readable_ = false;
  bool named_ = true;
  bool created_ = false;
};

}  // namespace cux::platform
