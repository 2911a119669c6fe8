#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/sharing.h"
#include "platform/system_call.h"

namespace cux::platform {
namespace {

int OpenFlags(const FileAccess& access) {
  // Sharing needs read locks, so writers read too. O_NONBLOCK keeps a pipe from blocking the open.
  return O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (access.write ? O_RDWR : O_RDONLY);
}

/// Opens `name`, making it where `access` allows. Only an exclusive creation tells that this call
/// made the file, so a missing file is made that way, and looked for again if another made it
/// first.
int OpenOrCreate(const std::string& name, const FileAccess& access, bool& created) {
  constexpr int kCreationAttempts = 8;
  const mode_t permissions = access.creation == Creation::Private ? 0600 : 0666;
  const int flags = OpenFlags(access);
  created = false;
  if (access.creation == Creation::Never) return Retrying(::open, name.c_str(), flags);
  for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
    if (access.creation == Creation::IfMissing) {
      const int present = Retrying(::open, name.c_str(), flags);
      if (present >= 0 || errno != ENOENT) return present;
    }
    const int made = Retrying(::open, name.c_str(), flags | O_CREAT | O_EXCL, permissions);
    created = made >= 0;
    if (made >= 0 || errno != EEXIST || access.creation != Creation::IfMissing) return made;
  }
  return -1;
}

bool GetStatus(int descriptor, struct stat& status) {
#if defined(__x86_64__) || defined(__aarch64__)
  // Up to glibc 2.38, fstat has the system look up an empty path, which doubles its cost.
  return ::syscall(SYS_fstat, descriptor, &status) == 0;
#else
  return ::fstat(descriptor, &status) == 0;
#endif
}

}  // namespace

bool CuxFile::Open(const std::string& name, const FileAccess& access) {
  if (!access.read && !access.write) return false;
  named_ = true;
  descriptor_ = OpenOrCreate(name, access, created_);
  if (!IsOpen()) return false;
  readable_ = access.read;
  // The claim comes first, so that no writer whom it keeps out can outdate the length.
  struct stat status = {};
  if (ClaimShare(descriptor_, access) && GetStatus(descriptor_, status) &&
      S_ISREG(status.st_mode) && (!access.truncate || SetLength(0))) {
    length_at_open_ = access.truncate ? 0 : status.st_size;
    return true;
  }
  if (created_) RemoveIfEmpty(name, descriptor_);
  Close();
  return false;
}

bool CuxFile::OpenUnnamed(const std::string& folder) {
  constexpr int kFlags = O_RDWR | O_CLOEXEC;
  descriptor_ = Retrying(::open, folder.c_str(), kFlags | O_TMPFILE, 0600);
  if (!IsOpen()) {
    // Where the file system has no unnamed files, a new file loses its name at once.
    const std::optional<Uuid> uuid = NewUuid();
    if (!uuid) return false;
    const std::string name = folder + '/' + FormatUuidText(*uuid);
    descriptor_ = Retrying(::open, name.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (IsOpen() && ::unlink(name.c_str()) != 0) Close();
    if (!IsOpen()) return false;
  }
  readable_ = true;
  named_ = false;
  length_at_open_ = 0;
  return true;
}

bool CuxFile::Close() {
  // The descriptor is gone even after EINTR; a second close could hit another thread's file.
  return !IsOpen() || ::close(std::exchange(descriptor_, -1)) == 0;
}

std::optional<std::size_t> CuxFile::Read(std::uint64_t offset,
                                         std::span<std::uint8_t> buffer) const {
  if (!readable_ || offset > kMaxFileOffset) return std::nullopt;
  const std::size_t wanted = std::min(buffer.size(), kMaxFileOffset - offset);
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t count = Retrying(::pread, descriptor_, buffer.data() + done, wanted - done,
                                   static_cast<off_t>(offset + done));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    done += count;
  }
  return done;
}

std::size_t CuxFile::Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = Retrying(::pwrite, descriptor_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
    if (count <= 0) break;
    done += count;
  }
  return done;
}

std::optional<std::uint64_t> CuxFile::Length() const {
  // Cheaper than fstat, and no transfer depends on the descriptor's position.
  const off_t end = ::lseek(descriptor_, 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return end;
}

bool CuxFile::SetLength(std::uint64_t length) const {
  return Retrying(::ftruncate, descriptor_, static_cast<off_t>(length)) == 0;
}

bool CuxFile::Allocate(std::uint64_t offset, std::uint64_t length) const {
  int error = EINTR;
  while (error == EINTR) {
    error = ::posix_fallocate(descriptor_, static_cast<off_t>(offset), static_cast<off_t>(length));
  }
  return error == 0;
}

bool CuxFile::Sync() const { return Retrying(::fsync, descriptor_) == 0; }

bool CuxFile::IsLinked() const {
  struct stat status = {};
  return !named_ || (GetStatus(descriptor_, status) && status.st_nlink > 0);
}

bool CuxFile::TryLock() const { return Retrying(::flock, descriptor_, LOCK_EX | LOCK_NB) == 0; }

bool CuxFile::Unlock() const { return Retrying(::flock, descriptor_, LOCK_UN) == 0; }

}  // namespace cux::platform
