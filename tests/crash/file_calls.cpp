// The definitions here stand in for the C library's, so its inline checking wrappers must not.
#undef _FORTIFY_SOURCE

#include "crash/file_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace cux::test {
namespace {

using Kind = FileCall::Kind;

/// The C library's own definition of a function that this program replaces.
template <class Function>
Function* Next(const char* name) {
  // RTLD_NEXT starts the search after the object that holds this code, so the lookup finds the
  // definition that the replacement hides. A plain call by the same name would come straight back
  // to the replacement.
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// Device and inode together identify a file whatever name or descriptor leads to it. A descriptor
// that isn't open gives nullopt.
std::optional<FileId> StatusOf(int descriptor) {
  struct stat status = {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// By default a symbolic link is identified as itself. Passing 0 for `flags` follows it to its
// target, which Opened needs.
std::optional<FileId> StatusAt(int folder, const char* path, int flags = AT_SYMLINK_NOFOLLOW) {
  struct stat status = {};
  if (::fstatat(folder, path, &status, flags) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// What the replacements share while a FileCalls is alive. The size of `journal` is also the number
// of the next call, so appending to it is what moves the count towards the fault.
struct Watch {
  // Absolute, normalised and without a trailing slash, because NameOf compares it as text with
  // paths brought to the same form.
  std::string folder;
  // Lets a folder descriptor be recognised without knowing the path it was opened by.
  FileId folder_id;
  /// The files of the folder that a descriptor may reach: those there at the start, and those made
  /// since.
  std::set<FileId> files;
  // `kill_at` counts from 0 in journal entries, `torn_at` is an absolute offset in the file being
  // written, and a `creation_error` of 0 means that creations are left alone.
  Fault fault;
  // In the order in which the calls were made. Calls that were stopped are entered too, since they
  // use up a number like the rest.
  std::vector<FileCall> journal;
};

// Held by a Turn across the real call as well, so journal order is the order in which the calls
// took effect. It isn't recursive: code that runs under a Turn must not reach a replacement that
// takes another Turn, or the thread blocks on itself.
std::mutex watch_mutex;
// Null when nothing is watched, and then the replacements only forward. It is set and cleared
// under `watch_mutex`.
std::atomic<Watch*> active_watch = nullptr;

/// How a numbered call fares.
enum class Fate { Lives, Killing, Dead };

// One intercepted call's exclusive hold on the watch. Callers must see that watch() isn't null
// before they use the other methods, which dereference it unchecked.
class Turn {
 public:
  // Members are initialised in the order of their declaration, so the lock is taken before the
  // pointer is read. The watch therefore can't be deleted while a Turn exists.
  Turn() : lock_(watch_mutex), watch_(active_watch.load()) {}

  Watch* watch() const { return watch_; }

  /// The name of `path` if it lies directly in the folder; with `itself`, the folder is "".
  std::optional<std::string> NameOf(int folder, const char* path, bool itself = false) const {
    if (!path) return std::nullopt;
    std::string full = path;
    if (full.empty()) return std::nullopt;
    if (full[0] != '/') {
      if (folder != AT_FDCWD) {
        // A relative path counts only when its base descriptor is the watched folder itself. A
        // descriptor that can't be examined gives nullopt, which compares unequal and so counts as
        // elsewhere.
        if (StatusOf(folder) != watch_->folder_id) return std::nullopt;
        full = watch_->folder + '/' + full;
      } else {
        char here[4096];
        if (!::getcwd(here, sizeof here)) return std::nullopt;
        full = std::string(here) + '/' + full;
      }
    }
    // Works on the text alone: with the folder "/tmp/w", the path "/tmp/w/x/../a" becomes
    // "/tmp/w/a" and yields "a". Symbolic links on the way aren't resolved.
    full = std::filesystem::path(full).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    if (itself && full == watch_->folder) return "";
    // The slash at the end keeps a sibling such as "/tmp/w2/a" from matching the folder "/tmp/w".
    // A further slash after it, as in "/tmp/w/sub/a", means that the file lies deeper and is not
    // the folder's own.
    const std::string lead = watch_->folder + '/';
    if (!full.starts_with(lead) || full.find('/', lead.size()) != std::string::npos) {
      return std::nullopt;
    }
    return full.substr(lead.size());
  }

  std::optional<FileId> FileOf(int descriptor) const {
    const std::optional<FileId> id = StatusOf(descriptor);
    // The folder's own descriptor is accepted as well as those of its files, so that syncing the
    // folder is journaled.
    if (!id || (*id != watch_->folder_id && !watch_->files.contains(*id))) return std::nullopt;
    return id;
  }

  /// Numbers the call that is about to be made.
  Fate Begin() const {
    // Only reads the number. The caller has to Record exactly once afterwards, whatever the
    // outcome, or the next call gets the same number. With `kill_at` 2, calls 0 and 1 live, call 2
    // is the killing one and those from 3 on are dead.
    const std::size_t number = watch_->journal.size();
    if (number < watch_->fault.kill_at) return Fate::Lives;
    return number == watch_->fault.kill_at ? Fate::Killing : Fate::Dead;
  }

  void Record(FileCall call) const { watch_->journal.push_back(std::move(call)); }
  // Ids are only ever added. A file whose name is gone can still be open, and writes through that
  // descriptor should still be recognised.
  void Learn(const FileId& id) const { watch_->files.insert(id); }
  std::uint64_t TornAt() const { return watch_->fault.torn_at; }
  int CreationError() const { return watch_->fault.creation_error; }

 private:
  std::lock_guard<std::mutex> lock_;
  Watch* watch_;
};

/// Keeps errno across what happens after a real call.
class KeptErrno {
 public:
  // Construct it directly after the real call: journaling may allocate or make system calls that
  // overwrite errno, and the destructor puts back what the caller is meant to see.
  KeptErrno() : error_(errno) {}
  ~KeptErrno() { errno = error_; }

 private:
  int error_;
};

// The answer to a call that is stopped: it looks like an I/O error. Set errno after the
// journaling, as the callers do, since journaling could change it.
int Killed() {
  errno = EIO;
  return -1;
}

/// A call that changes no bytes of a file, by descriptor or by name.
template <class Forward>
int Changed(const char* function, Kind kind, const Turn& turn, std::optional<FileId> file,
            Forward&& forward) {
  // The fate is settled before anything is forwarded, so a stopped call leaves the file system
  // untouched yet still takes its place in the journal.
  const Fate fate = turn.Begin();
  // Calls made by name come without an id and are entered with a default FileId.
  FileCall call{.function = function, .kind = kind, .file = file.value_or(FileId{})};
  if (fate != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const int result = forward();
  const KeptErrno kept;
  call.done = result == 0;
  turn.Record(std::move(call));
  return result;
}

template <class Forward>
int OnDescriptor(const char* function, Kind kind, int descriptor, Forward&& forward) {
  // The Turn lives until the function returns, so the lock also covers `forward`, even when the
  // descriptor turns out to be of no interest.
  const Turn turn;
  const std::optional<FileId> file = turn.watch() ? turn.FileOf(descriptor) : std::nullopt;
  if (!file) return forward();
  return Changed(function, kind, turn, file, forward);
}

template <class Forward>
int OnName(const char* function, int folder, const char* path, Forward&& forward) {
  const Turn turn;
  // The path only decides whether the call counts; the entry holds neither the name nor an id. The
  // folder's own path has no name here, so a call on it is simply forwarded.
  if (!turn.watch() || !turn.NameOf(folder, path)) return forward();
  return Changed(function, Kind::Attributes, turn, std::nullopt, forward);
}

/// A write of `bytes` at `offset`, or at the descriptor's position when there is none. `forward`
/// makes the real call for the first n bytes.
template <class Forward>
ssize_t Written(const char* function, int descriptor, std::string_view bytes,
                std::optional<off_t> offset, Forward&& forward) {
  const Turn turn;
  const std::optional<FileId> file = turn.watch() ? turn.FileOf(descriptor) : std::nullopt;
  if (!file) return forward(bytes.size());
  // Without an explicit offset the place must be worked out before the real write moves it. A
  // descriptor in append mode writes at the end of the file whatever its position, so there the
  // end is looked up.
  if (!offset) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    offset = ::lseek(descriptor, 0, (flags & O_APPEND) != 0 ? SEEK_END : SEEK_CUR);
  }
  FileCall call{.function = function,
                .kind = Kind::Write,
                .file = *file,
                .offset = static_cast<std::uint64_t>(*offset)};
  const Fate fate = turn.Begin();
  const std::uint64_t end = call.offset + bytes.size();
  // Only the killing call can tear, and only strictly inside its range. A write of 50 bytes at
  // offset 100 spans 100 to 150: `torn_at` 120 lets 20 bytes through, while 100 or 150 stops the
  // write entirely.
  const bool tears = fate == Fate::Killing && turn.TornAt() > call.offset && turn.TornAt() < end;
  if (fate != Fate::Lives && !tears) {
    turn.Record(std::move(call));
    return Killed();
  }
  const ssize_t result = forward(tears ? turn.TornAt() - call.offset : bytes.size());
  const KeptErrno kept;
  // A write may be short, so only the `result` bytes that reached the file are recorded. A result
  // of 0 or -1 leaves the entry without bytes and not done.
  call.done = result > 0;
  if (call.done) call.bytes = bytes.substr(0, result);
  turn.Record(std::move(call));
  // A torn write is journaled with the bytes that did land, but the caller is told -1, as if the
  // whole write had failed.
  return tears ? Killed() : result;
}

// Joins the pieces in order into one copy, so that Written can treat a vector like a single
// buffer. A count of 0 gives an empty Blob.
Blob Gathered(const struct iovec* vector, int count) {
  Blob bytes;
  for (int i = 0; i < count; ++i) {
    bytes.append(static_cast<const char*>(vector[i].iov_base), vector[i].iov_len);
  }
  return bytes;
}

/// A write of a gathered vector, which, when torn, is written whole up to the tear.
template <class Whole>
ssize_t WrittenVector(const char* function, int descriptor, const struct iovec* vector, int count,
                      std::optional<off_t> offset, Whole&& whole) {
  // The real functions are needed here: the lambda below runs while Written holds the lock, and
  // calling write or pwrite by name would try to take it again.
  static auto* const real_pwrite = Next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
  static auto* const real_write = Next<ssize_t(int, const void*, size_t)>("write");
  const Blob bytes = Gathered(vector, count);
  return Written(function, descriptor, bytes, offset, [&](std::size_t size) {
    // A tear always lies before the end, so a smaller size means a torn write. The vector can't
    // easily be cut at an arbitrary byte, so the prefix is then written from the joined copy
    // instead.
    if (size == bytes.size()) return whole();
    return offset ? real_pwrite(descriptor, bytes.data(), size, *offset)
                  : real_write(descriptor, bytes.data(), size);
  });
}

/// A copy from another descriptor: what it takes is read first, so that it can be recorded.
template <class Forward>
ssize_t Copied(const char* function, int from, const off_t* from_offset, int to,
               const off_t* to_offset, std::size_t length, Forward&& forward) {
  std::optional<FileId> file;
  {
    // The inner block releases the lock before Written takes its own Turn; holding it across that
    // call would deadlock. Written looks the descriptor up again under its own lock.
    const Turn turn;
    if (turn.watch()) file = turn.FileOf(to);
  }
  if (!file) return forward(length);
  Blob bytes(length, '\0');
  // Seeking by 0 from the current position only reports it, and pread doesn't move it either, so
  // the real copy below still starts where the caller expects.
  const off_t at = from_offset ? *from_offset : ::lseek(from, 0, SEEK_CUR);
  const ssize_t count = ::pread(from, bytes.data(), length, at);
  // A failed read counts as no bytes; without the max, -1 would turn into an enormous size.
  // Written then forwards the size actually read: if 1000 bytes are asked for and 300 are left in
  // the source, the real call is asked for 300.
  bytes.resize(std::max<ssize_t>(count, 0));
  return Written(function, to, bytes, to_offset ? std::optional(*to_offset) : std::nullopt,
                 forward);
}

// For an entry of Kind::Resize made here, `offset` holds the size that the file will have, not a
// place in it.
int Resized(const char* function, int descriptor, std::uint64_t size, bool grows_only,
            const auto& forward) {
  const Turn turn;
  const std::optional<FileId> file = turn.watch() ? turn.FileOf(descriptor) : std::nullopt;
  if (!file) return forward();
  struct stat status = {};
  ::fstat(descriptor, &status);
  // A reservation never shortens a file. With 100 bytes present, reserving up to 40 is entered as
  // size 100, and reserving up to 140 as size 140.
  if (grows_only) size = std::max<std::uint64_t>(size, status.st_size);
  FileCall call{.function = function, .kind = Kind::Resize, .file = *file, .offset = size};
  if (turn.Begin() != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const int result = forward();
  const KeptErrno kept;
  call.done = result == 0;
  turn.Record(std::move(call));
  return result;
}

int Opened(const char* function, int folder, const char* path, int flags, const auto& forward) {
  // O_TMPFILE shares bits with O_DIRECTORY, so the whole mask must match; testing for any common
  // bit would take a plain directory open for an unnamed file.
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  // Opens that neither create nor truncate change nothing, so they are not numbered and take no
  // Turn. Renamed depends on this when it opens a file while it holds the lock.
  if (!unnamed && (flags & (O_CREAT | O_TRUNC)) == 0) return forward();
  const Turn turn;
  const std::optional<std::string> name =
      turn.watch() ? turn.NameOf(folder, path, unnamed) : std::nullopt;
  // For an unnamed file the path is the directory it is made in, and only the watched folder
  // itself, whose name is "", counts. An unnamed file made in a subfolder is forwarded.
  if (!name || (unnamed && !name->empty())) return forward();
  // Has to be asked before the real call, which may create the file. Links are followed as open
  // would follow them, so a dangling one counts as missing.
  const bool existed = !unnamed && StatusAt(folder, path, 0);
  FileCall call{.function = function, .kind = Kind::Create, .name = *name};
  if (turn.Begin() != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const bool creates = unnamed || ((flags & O_CREAT) != 0 && !existed);
  // Refuses the creation without making the real call. The refusal is journaled and numbered like
  // any other call; opening an existing file is not affected.
  if (creates && turn.CreationError() != 0) {
    turn.Record(std::move(call));
    errno = turn.CreationError();
    return -1;
  }
  const int descriptor = forward();
  const KeptErrno kept;
  if (descriptor >= 0) {
    call.file = StatusOf(descriptor).value_or(FileId{});
    // From now on descriptors of this file are recognised by FileOf. An unnamed file has no path
    // to be found by, so its id is the only handle on it.
    turn.Learn(call.file);
    call.done = true;
    // The entry started as a creation, which is wrong for a file that was already there: O_TRUNC
    // only emptied it, and O_CREAT alone left its contents as they were.
    if (existed) call.kind = (flags & O_TRUNC) != 0 ? Kind::Resize : Kind::Attributes;
  }
  turn.Record(std::move(call));
  return descriptor;
}

/// The file that the old path of a link names.
std::optional<FileId> LinkSource(int folder, const char* path, int flags) {
  constexpr std::string_view kByDescriptor = "/proc/self/fd/";
  // With AT_EMPTY_PATH and an empty path, linkat links the file behind the descriptor itself,
  // which is one way to give an unnamed file its name.
  if ((flags & AT_EMPTY_PATH) != 0 && path && !*path) return StatusOf(folder);
  if (path && std::string_view(path).starts_with(kByDescriptor)) {
    // The other way to name an unnamed file. The entry in /proc is a link, so looking it up by
    // path without following would identify the link; the number at the end, as 7 in
    // "/proc/self/fd/7", is asked directly instead.
    return StatusOf(std::atoi(path + kByDescriptor.size()));
  }
  return StatusAt(folder, path, (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW);
}

int Linked(const char* function, int old_folder, const char* old_path, int new_folder,
           const char* new_path, int flags, const auto& forward) {
  const Turn turn;
  const std::optional<std::string> to =
      turn.watch() ? turn.NameOf(new_folder, new_path) : std::nullopt;
  // Only the new name decides whether the call counts. The source may lie anywhere or have no name
  // at all.
  if (!to) return forward();
  FileCall call{.function = function,
                .kind = Kind::Link,
                .file = LinkSource(old_folder, old_path, flags).value_or(FileId{}),
                .to = *to};
  if (turn.Begin() != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const int result = forward();
  const KeptErrno kept;
  call.done = result == 0;
  // Comes before Record, which moves `call` away. The linked file may come from outside the
  // folder, and later calls on its descriptors should count.
  turn.Learn(call.file);
  turn.Record(std::move(call));
  return result;
}

int Renamed(const char* function, int old_folder, const char* old_path, int new_folder,
            const char* new_path, unsigned flags, const auto& forward) {
  const Turn turn;
  if (!turn.watch()) return forward();
  const std::optional<std::string> from = turn.NameOf(old_folder, old_path);
  const std::optional<std::string> to = turn.NameOf(new_folder, new_path);
  // One end in the folder is enough. The missing end is entered as "", and a move out of the
  // folder is entered as Kind::Unlink of the old name.
  if (!from && !to) return forward();
  // A file from elsewhere comes with what it holds, and one that leaves is gone from here.
  FileCall call{.function = function,
                .kind = (flags & RENAME_EXCHANGE) != 0 ? Kind::Exchange
                        : !to                          ? Kind::Unlink
                                                       : Kind::Rename,
                .file = StatusAt(old_folder, old_path).value_or(FileId{}),
                .name = from.value_or(""),
                .to = to.value_or("")};
  // The id in `call` has been read by now. After the real rename the old path no longer leads to
  // that file.
  if (turn.Begin() != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const int result = forward();
  const KeptErrno kept;
  call.done = result == 0;
  // The file's earlier writes were not journaled because it lived elsewhere, so its contents are
  // read in now to let the journal account for them.
  if (call.done && !from) {
    turn.Learn(call.file);
    call.bytes = [&] {
      Blob bytes;
      // This reaches the replacement below while the lock is held. That works only because the
      // flags contain neither O_CREAT nor O_TRUNC, so Opened forwards before it takes a Turn;
      // adding one of them would deadlock.
      const int descriptor = ::openat(new_folder, new_path, O_RDONLY | O_CLOEXEC);
      // If the open failed, the loop is skipped and the bytes stay empty. Otherwise it reads in
      // blocks until the end of the file or an error.
      for (char buffer[65536]; descriptor >= 0;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0) break;
        bytes.append(buffer, count);
      }
      if (descriptor >= 0) ::close(descriptor);
      return bytes;
    }();
  }
  turn.Record(std::move(call));
  return result;
}

// The entry identifies the file by name only. Its id stays among the known files, so writes
// through a descriptor that is still open go on being journaled.
int Unlinked(const char* function, int folder, const char* path, const auto& forward) {
  const Turn turn;
  const std::optional<std::string> name = turn.watch() ? turn.NameOf(folder, path) : std::nullopt;
  if (!name) return forward();
  FileCall call{.function = function, .kind = Kind::Unlink, .name = *name};
  if (turn.Begin() != Fate::Lives) {
    turn.Record(std::move(call));
    return Killed();
  }
  const int result = forward();
  const KeptErrno kept;
  call.done = result == 0;
  turn.Record(std::move(call));
  return result;
}

// The mode argument exists only when a file may be created, and reading an argument that wasn't
// passed is undefined. In the other cases 0 is handed on, which the real open ignores.
mode_t ModeOf(int flags, va_list arguments) {
  const bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return has_mode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

FileCalls::FileCalls(const std::filesystem::path& folder, Fault fault) {
  // The watch is filled in completely before it is published, so no replacement can see half of
  // it, and none of the calls made while preparing it are counted.
  auto* watch = new Watch{.folder = std::filesystem::absolute(folder).lexically_normal().string(),
                          .folder_id = IdOf(folder),
                          .fault = fault};
  while (watch->folder.size() > 1 && watch->folder.back() == '/') watch->folder.pop_back();
  // Takes in the entries directly inside the folder, so that descriptors of files that existed
  // beforehand count from the first call on.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    watch->files.insert(IdOf(entry.path()));
  }
  const std::lock_guard lock(watch_mutex);
  // The replacements are global to the process and know a single watch, so a second object can't
  // have one of its own while the first is alive.
  if (active_watch.load()) throw std::logic_error("one FileCalls at a time");
  active_watch = watch;
}

FileCalls::~FileCalls() {
  // Waits for a call that is still in progress, which holds the lock along with its pointer to the
  // watch. Calls that follow find null and are just forwarded.
  const std::lock_guard lock(watch_mutex);
  delete active_watch.exchange(nullptr);
}

std::vector<FileCall> FileCalls::Journal() const {
  // Returns a copy made under the lock, so the caller can go through it while other threads go on
  // making calls.
  const std::lock_guard lock(watch_mutex);
  return active_watch.load()->journal;
}

bool FileCalls::HasStruck() const {
  const std::lock_guard lock(watch_mutex);
  const Watch& watch = *active_watch.load();
  // True once the call numbered `kill_at` has been entered. With `kill_at` 2, two entries are not
  // enough and the third makes it true.
  return watch.journal.size() > watch.fault.kill_at;
}

FileId IdOf(const std::filesystem::path& path) {
  // A symbolic link yields its own id, not its target's.
  const std::optional<FileId> id = StatusAt(AT_FDCWD, path.c_str());
  if (!id) throw std::runtime_error("no file " + path.string());
  return *id;
}

}  // namespace cux::test

// The replacements, in the C library's names. Each forwards to the real call unless it is one of
// the watched folder's.

using cux::test::Kind;
using cux::test::Next;

extern "C" {

int open(const char* path, int flags, ...) {
  // Looked up once, on the first call, and kept. The type is variadic like the real function,
  // because variadic calls can have their own calling convention.
  static auto* const real = Next<int(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = cux::test::ModeOf(flags, arguments);
  va_end(arguments);
  return cux::test::Opened("open", AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  static auto* const real = Next<int(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = cux::test::ModeOf(flags, arguments);
  va_end(arguments);
  return cux::test::Opened("open64", AT_FDCWD, path, flags,
                           [&] { return real(path, flags, mode); });
}

// `folder` matters only for relative paths: it must then be AT_FDCWD or a descriptor of the
// watched folder for the call to count.
int openat(int folder, const char* path, int flags, ...) {
  static auto* const real = Next<int(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = cux::test::ModeOf(flags, arguments);
  va_end(arguments);
  return cux::test::Opened("openat", folder, path, flags,
                           [&] { return real(folder, path, flags, mode); });
}

int openat64(int folder, const char* path, int flags, ...) {
  static auto* const real = Next<int(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = cux::test::ModeOf(flags, arguments);
  va_end(arguments);
  return cux::test::Opened("openat64", folder, path, flags,
                           [&] { return real(folder, path, flags, mode); });
}

// What inline checking wrappers call when the flags are not known at compile time.
int __open_2(const char* path, int flags) { return open(path, flags); }
// Goes through the replacement rather than the real function, so the call is still counted, and
// appears in the journal as "open64".
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) { return openat64(folder, path, flags); }

// Equivalent to open with these flags, so it is entered under "open". O_TRUNC makes an existing
// file appear as Kind::Resize instead of a creation.
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) {
  return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

// The bytes are viewed in the caller's buffer, not copied beforehand. The lambda takes a size so
// that a torn write can pass on just a prefix.
ssize_t write(int descriptor, const void* buffer, size_t count) {
  static auto* const real = Next<ssize_t(int, const void*, size_t)>("write");
  return cux::test::Written("write", descriptor, {static_cast<const char*>(buffer), count},
                            std::nullopt,
                            [&](size_t size) { return real(descriptor, buffer, size); });
}

ssize_t pwrite(int descriptor, const void* buffer, size_t count, off_t offset) {
  static auto* const real = Next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
  return cux::test::Written("pwrite", descriptor, {static_cast<const char*>(buffer), count}, offset,
                            [&](size_t size) { return real(descriptor, buffer, size, offset); });
}

ssize_t pwrite64(int descriptor, const void* buffer, size_t count, off64_t offset) {
  static auto* const real = Next<ssize_t(int, const void*, size_t, off64_t)>("pwrite64");
  return cux::test::Written("pwrite64", descriptor, {static_cast<const char*>(buffer), count},
                            offset,
                            [&](size_t size) { return real(descriptor, buffer, size, offset); });
}

ssize_t writev(int descriptor, const struct iovec* vector, int count) {
  static auto* const real = Next<ssize_t(int, const struct iovec*, int)>("writev");
  return cux::test::WrittenVector("writev", descriptor, vector, count, std::nullopt,
                                  [&] { return real(descriptor, vector, count); });
}

ssize_t pwritev(int descriptor, const struct iovec* vector, int count, off_t offset) {
  static auto* const real = Next<ssize_t(int, const struct iovec*, int, off_t)>("pwritev");
  return cux::test::WrittenVector("pwritev", descriptor, vector, count, offset,
                                  [&] { return real(descriptor, vector, count, offset); });
}

ssize_t pwritev64(int descriptor, const struct iovec* vector, int count, off64_t offset) {
  static auto* const real = Next<ssize_t(int, const struct iovec*, int, off64_t)>("pwritev64");
  return cux::test::WrittenVector("pwritev64", descriptor, vector, count, offset,
                                  [&] { return real(descriptor, vector, count, offset); });
}

// An offset of -1 asks pwritev2 to use the descriptor's position. It is turned into nullopt so
// that Written looks that position up, while the real call still receives the -1.
ssize_t pwritev2(int descriptor, const struct iovec* vector, int count, off_t offset, int flags) {
  static auto* const real = Next<ssize_t(int, const struct iovec*, int, off_t, int)>("pwritev2");
  return cux::test::WrittenVector("pwritev2", descriptor, vector, count,
                                  offset == -1 ? std::nullopt : std::optional(offset),
                                  [&] { return real(descriptor, vector, count, offset, flags); });
}

ssize_t pwritev64v2(int descriptor, const struct iovec* vector, int count, off64_t offset,
                    int flags) {
  static auto* const real =
      Next<ssize_t(int, const struct iovec*, int, off64_t, int)>("pwritev64v2");
  return cux::test::WrittenVector("pwritev64v2", descriptor, vector, count,
                                  offset == -1 ? std::nullopt : std::optional(offset),
                                  [&] { return real(descriptor, vector, count, offset, flags); });
}

// Either offset pointer may be null, which stands for that descriptor's own position. Copied only
// reads through the pointers before the real call, which updates them itself.
ssize_t copy_file_range(int from, off64_t* from_offset, int to, off64_t* to_offset, size_t length,
                        unsigned int flags) {
  static auto* const real =
      Next<ssize_t(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
  return cux::test::Copied(
      "copy_file_range", from, from_offset, to, to_offset, length,
      [&](size_t size) { return real(from, from_offset, to, to_offset, size, flags); });
}

// The destination comes first here, the reverse of the order Copied takes. sendfile has no offset
// for the destination, so null is passed and the write is placed at that descriptor's position.
ssize_t sendfile(int to, int from, off_t* offset, size_t count) {
  static auto* const real = Next<ssize_t(int, int, off_t*, size_t)>("sendfile");
  return cux::test::Copied("sendfile", from, offset, to, nullptr, count,
                           [&](size_t size) { return real(to, from, offset, size); });
}

ssize_t sendfile64(int to, int from, off64_t* offset, size_t count) {
  static auto* const real = Next<ssize_t(int, int, off64_t*, size_t)>("sendfile64");
  return cux::test::Copied("sendfile64", from, offset, to, nullptr, count,
                           [&](size_t size) { return real(to, from, offset, size); });
}

// The noexcept here and below follows the C library's own declarations, which these definitions
// have to agree with.
int ftruncate(int descriptor, off_t length) noexcept {
  static auto* const real = Next<int(int, off_t)>("ftruncate");
  return cux::test::Resized("ftruncate", descriptor, length, false,
                            [&] { return real(descriptor, length); });
}

int ftruncate64(int descriptor, off64_t length) noexcept {
  static auto* const real = Next<int(int, off64_t)>("ftruncate64");
  return cux::test::Resized("ftruncate64", descriptor, length, false,
                            [&] { return real(descriptor, length); });
}

int fallocate(int descriptor, int mode, off_t offset, off_t length) {
  static auto* const real = Next<int(int, int, off_t, off_t)>("fallocate");
  // Only a plain reservation changes what a reader sees: it may make the file longer.
  if (mode != 0) {
    return cux::test::OnDescriptor("fallocate", Kind::Attributes, descriptor,
                                   [&] { return real(descriptor, mode, offset, length); });
  }
  // The end of the reserved range is the size to reach, and `true` keeps the recorded size from
  // falling below the current one.
  return cux::test::Resized("fallocate", descriptor, offset + length, true,
                            [&] { return real(descriptor, mode, offset, length); });
}

int fallocate64(int descriptor, int mode, off64_t offset, off64_t length) {
  static auto* const real = Next<int(int, int, off64_t, off64_t)>("fallocate64");
  if (mode != 0) {
    return cux::test::OnDescriptor("fallocate64", Kind::Attributes, descriptor,
                                   [&] { return real(descriptor, mode, offset, length); });
  }
  return cux::test::Resized("fallocate64", descriptor, offset + length, true,
                            [&] { return real(descriptor, mode, offset, length); });
}

// These answer an error number instead of setting errno.
int posix_fallocate(int descriptor, off_t offset, off_t length) {
  static auto* const real = Next<int(int, off_t, off_t)>("posix_fallocate");
  // The lambda translates the error number into errno and -1, the convention that Resized
  // understands, and the return below translates it back. A stopped call comes out as EIO in the
  // same way.
  const int result = cux::test::Resized("posix_fallocate", descriptor, offset + length, true, [&] {
    errno = real(descriptor, offset, length);
    return errno == 0 ? 0 : -1;
  });
  return result == 0 ? 0 : errno;
}

int posix_fallocate64(int descriptor, off64_t offset, off64_t length) {
  static auto* const real = Next<int(int, off64_t, off64_t)>("posix_fallocate64");
  const int result =
      cux::test::Resized("posix_fallocate64", descriptor, offset + length, true, [&] {
        errno = real(descriptor, offset, length);
        return errno == 0 ? 0 : -1;
      });
  return result == 0 ? 0 : errno;
}

// Counts for the folder's descriptor as well as for its files; the id in the entry tells which was
// synced.
int fsync(int descriptor) {
  static auto* const real = Next<int(int)>("fsync");
  return cux::test::OnDescriptor("fsync", Kind::Sync, descriptor, [&] { return real(descriptor); });
}

int fdatasync(int descriptor) {
  static auto* const real = Next<int(int)>("fdatasync");
  return cux::test::OnDescriptor("fdatasync", Kind::Sync, descriptor,
                                 [&] { return real(descriptor); });
}

// Entered as Kind::SyncAll because it covers a whole file system. It is counted only when the
// descriptor given is the folder's or that of a known file.
int syncfs(int descriptor) noexcept {
  static auto* const real = Next<int(int)>("syncfs");
  return cux::test::OnDescriptor("syncfs", Kind::SyncAll, descriptor,
                                 [&] { return real(descriptor); });
}

int rename(const char* old_path, const char* new_path) noexcept {
  static auto* const real = Next<int(const char*, const char*)>("rename");
  return cux::test::Renamed("rename", AT_FDCWD, old_path, AT_FDCWD, new_path, 0,
                            [&] { return real(old_path, new_path); });
}

// Each path is judged against its own folder descriptor, so one may be inside the watched folder
// and the other outside.
int renameat(int old_folder, const char* old_path, int new_folder, const char* new_path) noexcept {
  static auto* const real = Next<int(int, const char*, int, const char*)>("renameat");
  return cux::test::Renamed("renameat", old_folder, old_path, new_folder, new_path, 0,
                            [&] { return real(old_folder, old_path, new_folder, new_path); });
}

int renameat2(int old_folder, const char* old_path, int new_folder, const char* new_path,
              unsigned int flags) noexcept {
  static auto* const real =
      Next<int(int, const char*, int, const char*, unsigned int)>("renameat2");
  return cux::test::Renamed("renameat2", old_folder, old_path, new_folder, new_path, flags, [&] {
    return real(old_folder, old_path, new_folder, new_path, flags);
  });
}

// With flags of 0 a symbolic link as the old path is identified as itself, which is how link
// behaves on Linux.
int link(const char* old_path, const char* new_path) noexcept {
  static auto* const real = Next<int(const char*, const char*)>("link");
  return cux::test::Linked("link", AT_FDCWD, old_path, AT_FDCWD, new_path, 0,
                           [&] { return real(old_path, new_path); });
}

int linkat(int old_folder, const char* old_path, int new_folder, const char* new_path,
           int flags) noexcept {
  static auto* const real = Next<int(int, const char*, int, const char*, int)>("linkat");
  return cux::test::Linked("linkat", old_folder, old_path, new_folder, new_path, flags,
                           [&] { return real(old_folder, old_path, new_folder, new_path, flags); });
}

int unlink(const char* path) noexcept {
  static auto* const real = Next<int(const char*)>("unlink");
  return cux::test::Unlinked("unlink", AT_FDCWD, path, [&] { return real(path); });
}

// `flags` only reaches the real call, so removing a directory with AT_REMOVEDIR is entered as
// Kind::Unlink too.
int unlinkat(int folder, const char* path, int flags) noexcept {
  static auto* const real = Next<int(int, const char*, int)>("unlinkat");
  return cux::test::Unlinked("unlinkat", folder, path, [&] { return real(folder, path, flags); });
}

int remove(const char* path) noexcept {
  static auto* const real = Next<int(const char*)>("remove");
  return cux::test::Unlinked("remove", AT_FDCWD, path, [&] { return real(path); });
}

int fchmod(int descriptor, mode_t mode) noexcept {
  static auto* const real = Next<int(int, mode_t)>("fchmod");
  return cux::test::OnDescriptor("fchmod", Kind::Attributes, descriptor,
                                 [&] { return real(descriptor, mode); });
}

int fchown(int descriptor, uid_t owner, gid_t group) noexcept {
  static auto* const real = Next<int(int, uid_t, gid_t)>("fchown");
  return cux::test::OnDescriptor("fchown", Kind::Attributes, descriptor,
                                 [&] { return real(descriptor, owner, group); });
}

int fsetxattr(int descriptor, const char* name, const void* value, size_t size,
              int flags) noexcept {
  static auto* const real = Next<int(int, const char*, const void*, size_t, int)>("fsetxattr");
  return cux::test::OnDescriptor("fsetxattr", Kind::Attributes, descriptor,
                                 [&] { return real(descriptor, name, value, size, flags); });
}

int fremovexattr(int descriptor, const char* name) noexcept {
  static auto* const real = Next<int(int, const char*)>("fremovexattr");
  return cux::test::OnDescriptor("fremovexattr", Kind::Attributes, descriptor,
                                 [&] { return real(descriptor, name); });
}

int futimens(int descriptor, const struct timespec times[2]) noexcept {
  static auto* const real = Next<int(int, const struct timespec[2])>("futimens");
  return cux::test::OnDescriptor("futimens", Kind::Attributes, descriptor,
                                 [&] { return real(descriptor, times); });
}

// Decided by path, unlike fchmod, which goes by the file's id. The path must therefore name
// something directly in the folder.
int chmod(const char* path, mode_t mode) noexcept {
  static auto* const real = Next<int(const char*, mode_t)>("chmod");
  return cux::test::OnName("chmod", AT_FDCWD, path, [&] { return real(path, mode); });
}

int fchmodat(int folder, const char* path, mode_t mode, int flags) noexcept {
  static auto* const real = Next<int(int, const char*, mode_t, int)>("fchmodat");
  return cux::test::OnName("fchmodat", folder, path,
                           [&] { return real(folder, path, mode, flags); });
}

int chown(const char* path, uid_t owner, gid_t group) noexcept {
  static auto* const real = Next<int(const char*, uid_t, gid_t)>("chown");
  return cux::test::OnName("chown", AT_FDCWD, path, [&] { return real(path, owner, group); });
}

int lchown(const char* path, uid_t owner, gid_t group) noexcept {
  static auto* const real = Next<int(const char*, uid_t, gid_t)>("lchown");
  return cux::test::OnName("lchown", AT_FDCWD, path, [&] { return real(path, owner, group); });
}

int fchownat(int folder, const char* path, uid_t owner, gid_t group, int flags) noexcept {
  static auto* const real = Next<int(int, const char*, uid_t, gid_t, int)>("fchownat");
  return cux::test::OnName("fchownat", folder, path,
                           [&] { return real(folder, path, owner, group, flags); });
}

int setxattr(const char* path, const char* name, const void* value, size_t size,
             int flags) noexcept {
  static auto* const real =
      Next<int(const char*, const char*, const void*, size_t, int)>("setxattr");
  return cux::test::OnName("setxattr", AT_FDCWD, path,
                           [&] { return real(path, name, value, size, flags); });
}

int lsetxattr(const char* path, const char* name, const void* value, size_t size,
              int flags) noexcept {
  static auto* const real =
      Next<int(const char*, const char*, const void*, size_t, int)>("lsetxattr");
  return cux::test::OnName("lsetxattr", AT_FDCWD, path,
                           [&] { return real(path, name, value, size, flags); });
}

// A null path has no name in the folder, so it is passed on for the real call to judge.
int utimensat(int folder, const char* path, const struct timespec times[2], int flags) noexcept {
  static auto* const real = Next<int(int, const char*, const struct timespec[2], int)>("utimensat");
  return cux::test::OnName("utimensat", folder, path,
                           [&] { return real(folder, path, times, flags); });
}

}  // extern "C"
