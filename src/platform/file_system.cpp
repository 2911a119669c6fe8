#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/file.h"
#include "platform/random.h"
#include "platform/system_call.h"
#include "platform/unicode.h"

namespace cux::platform {
namespace {

constexpr char32_t kRawByteBase = 0xDC00;
constexpr mode_t kPermissionBits = 0777;

/// What pathconf tells of the longest name, where it tells anything.
std::size_t NameLimit(long longest) {
  return longest > 0 ? static_cast<std::size_t>(longest) : kLongestName;
}

/// A new file in the folder of another, which it is to replace. It is removed again unless it has
/// been renamed.
struct Sibling {
  Sibling(const std::string& neighbour, Creation creation) {
    const std::size_t slash = neighbour.rfind('/') + 1;
    const std::string folder = slash == 0 ? "." : neighbour.substr(0, slash);
    const std::optional<std::string> unique =
        MakeSuccessorName(std::string_view(neighbour).substr(slash), LongestNameIn(folder));
    if (!unique) return;
    name = neighbour.substr(0, slash) + *unique;
    if (!file.Open(name, {.write = true, .creation = creation})) name.clear();
  }
  ~Sibling() {
    if (!name.empty()) RemoveFile(name);
  }

  std::string name;
  CuxFile file;
};

std::optional<mode_t> PermissionsFor(const std::string& target) {
  struct stat status = {};
  if (::stat(target.c_str(), &status) != 0) {
    // The umask cannot be read without changing it for all threads, but a new file shows it.
    const Sibling probe(target, Creation::Shared);
    if (::fstat(probe.file.Descriptor(), &status) != 0) return std::nullopt;
  }
  return status.st_mode & kPermissionBits;
}

/// Readies a file for taking another's name: a power cut must not leave that name without data.
bool Seal(const CuxFile& file, mode_t permissions) {
  // Some volumes have no permissions, which is no reason to lose the file.
  ::fchmod(file.Descriptor(), permissions);
  return file.Sync();
}

/// Keeps the other users of this library off a file until it has been replaced, as a reader who
/// shares nothing: none of them shares the deletion of a file that it holds, so false while one
/// does. Whom this user cannot see, because the file is missing or unreadable, it cannot honour.
bool KeepOthersOff(const std::string& target, CuxFile& claim) {
  return ::access(target.c_str(), R_OK) != 0 || claim.Open(target, {.read = true});
}

/// The file that `name` stands for once every symbolic link on the way has been followed: `name`
/// itself when it is no link or is missing. Null for a chain of links that goes on too long or
/// for a link that cannot be read.
std::optional<std::string> FollowLinks(std::string name) {
  constexpr int kMaxLinks = 40;
  std::vector<char> buffer(PATH_MAX);
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status = {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
    const ssize_t length = ::readlink(name.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) return std::nullopt;
    const std::string_view link(buffer.data(), static_cast<std::size_t>(length));
    // A relative link starts from the folder that holds it.
    name =
        link.front() == '/' ? std::string(link) : name.substr(0, name.rfind('/') + 1).append(link);
  }
  return std::nullopt;
}

bool CopyContent(const CuxFile& from, const CuxFile& to) {
  std::vector<std::uint8_t> buffer(std::size_t{100} * kClusterSize);
  for (std::uint64_t offset = 0;; offset += buffer.size()) {
    const std::optional<std::size_t> count = from.Read(offset, buffer);
    if (!count || to.Write(offset, {buffer.data(), *count}) != *count) return false;
    if (*count < buffer.size()) return true;
  }
}

/// ReplaceFile for a target that is no symbolic link.
/// Brings what a folder lists to the disk, so that a power cut keeps a rename into it. A volume
/// that cannot is no reason to undo the rename.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int descriptor = Retrying(::open, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  Retrying(::fsync, descriptor);
  ::close(descriptor);
}

bool ReplaceFileItself(const std::string& source, const std::string& target) {
  CuxFile file;
  if (!file.Open(source, {.read = true, .share_read = true, .share_write = true})) return false;
  const std::optional<mode_t> permissions = PermissionsFor(target);
  CuxFile claim;
  if (!permissions || !Seal(file, *permissions) || !KeepOthersOff(target, claim)) return false;
  if (std::rename(source.c_str(), target.c_str()) == 0) {
    SyncFolderOf(target);
    return true;
  }
  if (errno != EXDEV) return false;

  Sibling copy(target, Creation::Private);
  if (!copy.file.IsOpen() || !CopyContent(file, copy.file) || !Seal(copy.file, *permissions) ||
      !copy.file.Close() || std::rename(copy.name.c_str(), target.c_str()) != 0) {
    return false;
  }
  copy.name.clear();
  SyncFolderOf(target);
  RemoveFile(source);
  return true;
}

}  // namespace

std::optional<std::string> ToFileName(std::u16string_view path) {
  std::string name = TakeAscii(path);
  while (!path.empty()) {
    const char32_t character = TakeUtf16(path);
    if (!IsSurrogate(character)) {
      AppendUtf8(name, character);
    } else if (character >= kRawByteBase + 0x80 && character <= kRawByteBase + 0xFF) {
      name += static_cast<char>(character - kRawByteBase);
    } else {
      return std::nullopt;
    }
  }
  return name;
}

bool ToAsciiFileName(std::u16string_view path, std::span<char> buffer) {
  if (path.size() >= buffer.size()) return false;
  // Every open converts its name, so the units are tested a few at a time, and with no branch
  // between those of a group.
  constexpr std::size_t kGroup = 8;
  std::size_t at = 0;
  for (; at + kGroup <= path.size(); at += kGroup) {
    char16_t seen = 0;
    for (std::size_t i = at; i < at + kGroup; ++i) {
      seen |= path[i];
      buffer[i] = static_cast<char>(path[i]);
    }
    if (seen >= 0x80) return false;
  }
  for (; at < path.size(); ++at) {
    if (path[at] >= 0x80) return false;
    buffer[at] = static_cast<char>(path[at]);
  }
  buffer[path.size()] = '\0';
  return true;
}

std::u16string FromFileName(std::string_view name) {
  std::u16string path;
  while (!name.empty()) {
    const Utf8Sequence sequence = TakeUtf8(name);
    if (sequence.character) {
      AppendUtf16(path, *sequence.character);
    } else {
      for (const unsigned char byte : sequence.bytes) AppendUtf16(path, kRawByteBase + byte);
    }
  }
  return path;
}

std::string TempFolder() {
  const char* folder = ::secure_getenv("TMPDIR");
  return folder && *folder ? folder : P_tmpdir;
}

std::optional<std::string> MakeTempName() {
  const std::optional<Uuid> uuid = NewUuid();
  if (!uuid) return std::nullopt;
  return FormatUuidText(*uuid);
}

std::optional<std::string> MakeSuccessorName(std::string_view name, std::size_t longest) {
  constexpr std::string_view kEnd = ".new";
  constexpr std::size_t kUniqueBytes = 8;
  const std::optional<Uuid> uuid = NewUuid();
  if (!uuid) return std::nullopt;
  std::string unique(2 * kUniqueBytes, '0');
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kUniqueBytes; ++i) {
    unique[2 * i] = kDigits[(*uuid)[i] >> 4];
    unique[2 * i + 1] = kDigits[(*uuid)[i] & 0xF];
  }
  // A dot before the name, one before the unique part and its end.
  const std::size_t fixed = 2 + unique.size() + kEnd.size();
  if (longest <= fixed) return '.' + unique;
  std::size_t kept = std::min(name.size(), longest - fixed);
  // Never in the middle of a character: its continuation bytes go with it.
  constexpr unsigned char kContinuationMask = 0xC0;
  constexpr unsigned char kContinuation = 0x80;
  while (kept < name.size() && kept > 0 &&
         (static_cast<unsigned char>(name[kept]) & kContinuationMask) == kContinuation) {
    --kept;
  }
  std::string successor = ".";
  successor.append(name.substr(0, kept)).append(".").append(unique).append(kEnd);
  return successor;
}

std::size_t LongestNameIn(const std::string& folder) {
  return NameLimit(::pathconf(folder.c_str(), _PC_NAME_MAX));
}

std::size_t LongestNameIn(int descriptor) {
  return NameLimit(::fpathconf(descriptor, _PC_NAME_MAX));
}

bool RemoveFile(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool RemoveIfEmpty(const std::string& name, int descriptor) {
  struct stat held = {};
  struct stat named = {};
  return ::fstat(descriptor, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino && S_ISREG(held.st_mode) &&
         held.st_size == 0 && RemoveFile(name);
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  // A link stays, and the file that it names takes the new content.
  const std::optional<std::string> real = FollowLinks(target);
  return real && ReplaceFileItself(source, *real);
}

}  // namespace cux::platform
