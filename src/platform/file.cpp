#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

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
int OpenOrCreate(const char* name, const FileAccess& access, bool& created) {
  constexpr int kCreationAttempts = 8;
  const mode_t permissions = access.creation == Creation::Private ? 0600 : 0666;
  const int flags = OpenFlags(access);
  created = false;
  if (access.creation == Creation::Never) return Retrying(::open, name, flags);
  for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
    if (access.creation == Creation::IfMissing) {
      const int present = Retrying(::open, name, flags);
      if (present >= 0 || errno != ENOENT) return present;
    }
    const int made = Retrying(::open, name, flags | O_CREAT | O_EXCL, permissions);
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

/// The folder in which the system names this process's descriptors as links to their files.
constexpr char kOwnDescriptors[] = "/proc/self/fd";
/// The permissions of a file, with the bits that run a program as its owner or group.
constexpr mode_t kPermissionBits = 07777;

std::string NameOfDescriptor(int descriptor) {
  return std::string(kOwnDescriptors) + '/' + std::to_string(descriptor);
}

FileVersion VersionOf(const struct stat& status) {
  return {
      .device = status.st_dev,
      .inode = status.st_ino,
      .length = static_cast<std::uint64_t>(status.st_size),
      .changed_seconds = status.st_mtim.tv_sec,
      .changed_nanoseconds = status.st_mtim.tv_nsec,
  };
}

/// The names of a file's extended attributes, each ending in a NUL; nothing on failure.
std::optional<std::vector<char>> AttributeNames(int descriptor) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
    if (size < 0) {
      // A volume without extended attributes gives the file none.
      if (errno == ENOTSUP) return std::vector<char>();
      return std::nullopt;
    }
    std::vector<char> names(size);
    if (size == 0) return names;
    const ssize_t got = ::flistxattr(descriptor, names.data(), names.size());
    if (got >= 0) {
      names.resize(got);
      return names;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::vector<char>> AttributeValue(int descriptor, const char* name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = ::fgetxattr(descriptor, name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> value(size);
    const ssize_t got = ::fgetxattr(descriptor, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(got);
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

template <class Use>
void ForEachName(const std::vector<char>& names, Use&& use) {
  for (std::size_t at = 0; at < names.size();
       at += std::char_traits<char>::length(&names[at]) + 1) {
    use(&names[at]);
  }
}

/// How a step of Begin that failed with `error` went: refused for want of a right, which a
/// replacement in place does not need, or failed for a reason that says nothing of rights, such
/// as a full volume or no descriptor left, which a replacement in place does not get round.
Succession AfterFailure(int error) {
  const bool forbidden = error == EACCES || error == EPERM || error == EROFS || error == ENOTSUP;
  return forbidden ? Succession::Refused : Succession::Failed;
}

/// Gives `to` the extended attributes of `from`, and only those.
Succession CopyAttributes(int from, int to) {
  const std::optional<std::vector<char>> wanted = AttributeNames(from);
  const std::optional<std::vector<char>> present = AttributeNames(to);
  if (!wanted || !present) return AfterFailure(errno);
  int error = 0;
  const auto keep = [&](bool done) {
    if (!done && error == 0) error = errno;
  };
  // A new file may inherit attributes from its folder that the old one lacks.
  ForEachName(*present, [&](const char* name) {
    if (error == 0 && !AttributeValue(from, name)) keep(::fremovexattr(to, name) == 0);
  });
  ForEachName(*wanted, [&](const char* name) {
    if (error != 0) return;
    const std::optional<std::vector<char>> value = AttributeValue(from, name);
    keep(value && ::fsetxattr(to, name, value->data(), value->size(), 0) == 0);
  });
  return error == 0 ? Succession::Done : AfterFailure(error);
}

/// Gives `descriptor` the owner and the group of the file of `old`.
Succession KeepOwnership(int descriptor, const struct stat& old) {
  struct stat fresh = {};
  if (!GetStatus(descriptor, fresh)) return Succession::Failed;
  const bool same_owner = fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid;
  if (same_owner || ::fchown(descriptor, old.st_uid, old.st_gid) == 0) return Succession::Done;
  return AfterFailure(errno);
}

/// The path of an open file with no link on the way, which a relative name stops being once the
/// process changes its folder. From `name` where the system does not say.
std::optional<std::string> WhereItLies(int descriptor, const std::string& name) {
  const std::string self = NameOfDescriptor(descriptor);
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlink(self.c_str(), buffer.data(), buffer.size());
  if (length > 0 && static_cast<std::size_t>(length) < buffer.size() && buffer[0] == '/') {
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr),
                                                         &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

bool IsSameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

CuxFile& CuxFile::operator=(CuxFile&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    version_at_open_ = other.version_at_open_;
    access_ = other.access_;
    named_ = other.named_;
    created_ = other.created_;
  }
  return *this;
}

bool CuxFile::Open(const char* name, const FileAccess& access) {
  if (!access.read && !access.write) return false;
  named_ = true;
  descriptor_ = OpenOrCreate(name, access, created_);
  if (!IsOpen()) return false;
  access_ = access;
  // The claim comes first, so that no writer whom it keeps out can outdate the length. A writer
  // keeps the version, by which its saves know the file to be as they left it.
  const bool takes_status = !access.reads_at_once || access.write;
  struct stat status = {};
  if (ClaimShare(descriptor_, access) &&
      (!takes_status || (GetStatus(descriptor_, status) && S_ISREG(status.st_mode))) &&
      (!access.truncate || SetLength(0))) {
    version_at_open_.reset();
    if (takes_status) version_at_open_ = VersionOf(status);
    if (access.truncate) version_at_open_->length = 0;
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
  access_ = {.read = true, .write = true};
  named_ = false;
  version_at_open_.reset();
  return true;
}

bool CuxFile::Close() {
  // The descriptor is gone even after EINTR; a second close could hit another thread's file.
  return !IsOpen() || ::close(std::exchange(descriptor_, -1)) == 0;
}

std::optional<std::size_t> CuxFile::Read(std::uint64_t offset,
                                         std::span<std::uint8_t> buffer) const {
  if (!access_.read || offset > kMaxFileOffset) return std::nullopt;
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

std::optional<FileVersion> CuxFile::Version() const {
  struct stat status = {};
  if (!GetStatus(descriptor_, status) || (named_ && status.st_nlink == 0)) return std::nullopt;
  return VersionOf(status);
}

std::optional<std::uint64_t> CuxFile::FreeRoom() const {
  struct statvfs volume = {};
  if (Retrying(::fstatvfs, descriptor_, &volume) != 0) return std::nullopt;
  return std::uint64_t{volume.f_bavail} * volume.f_frsize;
}

bool CuxFile::IsLinked() const {
  struct stat status = {};
  return !named_ || (GetStatus(descriptor_, status) && status.st_nlink > 0);
}

bool CuxFile::TryLock() const { return Retrying(::flock, descriptor_, LOCK_EX | LOCK_NB) == 0; }

bool CuxFile::Unlock() const { return Retrying(::flock, descriptor_, LOCK_UN) == 0; }

CuxSuccessor::~CuxSuccessor() {
  if (!temp_name_.empty()) ::unlinkat(folder_, temp_name_.c_str(), 0);
  if (folder_ >= 0) ::close(folder_);
}

Succession CuxSuccessor::Begin(const CuxFile& file, const std::string& name, CuxFile& successor) {
  struct stat old = {};
  if (!file.IsOpen() || !file.named_ || successor.IsOpen()) return Succession::Refused;
  if (!GetStatus(file.descriptor_, old)) return Succession::Failed;
  if (old.st_nlink != 1) return Succession::Refused;
  // The folder of the file itself: a link that leads to it stays a link.
  const std::optional<std::string> real = WhereItLies(file.descriptor_, name);
  if (!real) return Succession::Refused;
  const std::string& path = *real;
  const std::size_t slash = path.rfind('/');
  base_name_ = path.substr(slash + 1);
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  folder_ = Retrying(::open, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return AfterFailure(errno);
  struct stat named = {};
  if (::fstatat(folder_, base_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !IsSameFile(named, old)) {
    return Succession::Refused;
  }
  longest_name_ = LongestNameIn(folder_);

  // A file that no folder lists yet goes with a process that is killed while writing it.
  constexpr int kFlags = O_RDWR | O_CLOEXEC;
  if (::access(kOwnDescriptors, X_OK) == 0) {
    successor.descriptor_ = Retrying(::openat, folder_, ".", kFlags | O_TMPFILE, 0600);
  }
  if (!successor.IsOpen()) {
    const std::optional<std::string> unique = MakeSuccessorName(base_name_, longest_name_);
    if (!unique) return Succession::Failed;
    successor.descriptor_ =
        Retrying(::openat, folder_, unique->c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (!successor.IsOpen()) return AfterFailure(errno);
    temp_name_ = *unique;
  }
  successor.access_ = file.access_;
  successor.access_.truncate = false;
  successor.named_ = true;
  successor.version_at_open_.reset();
  permissions_ = old.st_mode & kPermissionBits;
  Succession step = KeepOwnership(successor.descriptor_, old);
  if (step == Succession::Done) step = CopyAttributes(file.descriptor_, successor.descriptor_);
  if (step == Succession::Done && !ClaimShare(successor.descriptor_, successor.access_)) {
    step = Succession::Failed;
  }
  return step;
}

Succession CuxSuccessor::Commit(CuxFile& successor, CuxFile& file,
                                const std::optional<FileVersion>& expected) {
  struct stat old = {};
  // The owner's change and the writes may have cleared bits that run a program as its owner.
  if (::fchmod(successor.descriptor_, permissions_) != 0 || !successor.Sync() ||
      !GetStatus(file.descriptor_, old)) {
    return Succession::Failed;
  }
  if (expected && VersionOf(old) != *expected) return Succession::Refused;
  if (temp_name_.empty()) {
    const std::optional<std::string> unique = MakeSuccessorName(base_name_, longest_name_);
    const std::string self = NameOfDescriptor(successor.descriptor_);
    if (!unique ||
        ::linkat(AT_FDCWD, self.c_str(), folder_, unique->c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return Succession::Failed;
    }
    temp_name_ = *unique;
  }
  // Whoever has put another file under the name since Begin keeps it.
  struct stat named = {};
  if (::fstatat(folder_, base_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !IsSameFile(named, old) ||
      ::renameat(folder_, temp_name_.c_str(), folder_, base_name_.c_str()) != 0) {
    return Succession::Refused;
  }
  temp_name_.clear();
  // The name leads to the new file from now on. Should this fail, a power cut in the next moments
  // could only give the name back to the old file, which is whole.
  Retrying(::fsync, folder_);
  struct stat status = {};
  if (GetStatus(successor.descriptor_, status)) successor.version_at_open_ = VersionOf(status);
  file = std::move(successor);
  return Succession::Done;
}

}  // namespace cux::platform
