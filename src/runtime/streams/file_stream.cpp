/*
 * Serves a stream from a file while keeping the position in the object: Read and Write hand
 * position_ to the platform file and then move it by the bytes done. Open, Reopen and
 * OpenReadingAhead reach the file through OpenNow, while OpenUnnamed asks the platform file
 * directly. A read-ahead, when present, answers reads and the length, so Write, SetSize and
 * ReplaceWhole make it forget what it holds. Those three also drop seen_version_, which
 * ReplaceWhole first copies as the state it expects the file to be in. BeginSave and EndSave
 * bracket a save with a claim on the descriptor.
 */
#include "runtime/streams/file_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "platform/file_system.h"
#include "platform/sharing.h"

namespace cux {
namespace {

constexpr std::size_t kShortName = 256;

/// Only a writer that shares writing can meet another writer of this library.
bool ClaimSaveIfShared(const platform::CuxFile& file) {
  return !file.Access().share_write || platform::ClaimSave(file.Descriptor());
}

}  // namespace

Result OpenFile(platform::CuxFile& file, std::u16string_view path, u32 mode,
                platform::Creation creation, bool reads_at_once) {
  return RuntimeBoundary([&] {
    const bool write = (mode & kOpenWrite) != 0;
    // The truncate bit counts only together with the write bit: kOpenRead | kOpenTruncate gives
    // truncate false and creation Never, so a reader neither empties nor creates a file.
    const bool truncate = write && (mode & kOpenTruncate) != 0;
    const platform::FileAccess access = {
        .read = (mode & kOpenRead) != 0,
        .write = write,
        .truncate = truncate,
        .share_read = (mode & kOpenShareRead) != 0,
        .share_write = (mode & kOpenShareWrite) != 0,
        .creation = write && !truncate ? creation : platform::Creation::Never,
        .reads_at_once = reads_at_once,
    };
    // Most names are short and ASCII, and those are taken as they stand, without an allocation.
    std::array<char, kShortName> short_name;
    if (platform::ToAsciiFileName(path, short_name)) {
      return file.Open(short_name.data(), access) ? ResultOk : ResultOpenFailed;
    }
    const std::optional<std::string> name = platform::ToFileName(path);
    return name && file.Open(*name, access) ? ResultOk : ResultOpenFailed;
  });
}

void CuxFileStream::AssignPath(const char16_t* path) {
  const std::u16string_view given = path ? path : u"";
  path_.Resize(given.size());
  std::ranges::copy(given, path_.begin());
}

Result CuxFileStream::Open(const char16_t* path, u32 mode, bool open_now) {
  // A stream that is not open makes Close fail, which is harmless here. The old file is given up
  // before the new one is tried, so a failed open leaves the stream closed.
  Ignore(Close());
  return RuntimeBoundary([&] {
    AssignPath(path);
    mode_ = mode;
    return open_now ? Reopen(0) : ResultOk;
  });
}

Result CuxFileStream::OpenUnnamed(const std::string& folder) {
  Ignore(Close());
  path_.Resize(0);
  mode_ = kOpenReadWrite;
  position_ = 0;
  return file_.OpenUnnamed(folder) ? ResultOk : ResultOpenFailed;
}

Result CuxFileStream::OpenReadingAhead(const char16_t* path, u32 mode) {
  Ignore(Close());
  return RuntimeBoundary([&] {
    AssignPath(path);
    mode_ = mode;
    const Result result = OpenNow(true);
    if (Failed(result)) return result;
    read_ahead_.emplace(file_);
    if (read_ahead_->ReadHead()) return ResultOk;
    // Without its head the file is of no use, so the stream goes back to closed instead of staying
    // half open.
    Ignore(Close());
    return ResultOpenFailed;
  });
}

Result CuxFileStream::Reopen(u32 mode) {
  if (IsOpen()) return ResultWrongOpenState;
  if (mode != 0) mode_ = mode;
  return OpenNow(false);
}

Result CuxFileStream::OpenNow(bool reads_at_once) {
  position_ = 0;
  const Result result = OpenFile(file_, Path(), mode_, creation_, reads_at_once);
  if (Succeeded(result)) {
    // The constructor's choice holds until an open succeeds; a failed attempt keeps it for the
    // next try. Later opens create a missing file if the mode lets them.
    creation_ = platform::Creation::IfMissing;
    seen_version_.reset();
    // An emptied file has changed since its status was taken.
    if ((mode_ & kOpenTruncate) == 0) seen_version_ = file_.VersionAtOpen();
  }
  return result;
}

Result CuxFileStream::Close() {
  if (!IsOpen()) return ResultWrongOpenState;
  // Lock flag and read-ahead go even if closing the file then fails. Path, mode and seen_version_
  // stay, so Reopen(0) can open the same file and VersionAsSeen can still answer.
  locked_ = false;
  read_ahead_.reset();
  return file_.Close() ? ResultOk : ResultCloseFailed;
}

Result CuxFileStream::Read(void* buffer, u64 count, u64* bytes_read) {
  if (!buffer) return ResultNullArgument;
  if (!IsOpen()) return ResultWrongOpenState;
  const ByteSpan bytes(static_cast<u8*>(buffer), count);
  // A short read is a success. With 20 bytes asked at position 90 and 10 delivered, it reports 10
  // and moves to 100; an empty optional reports 0, keeps the position and fails.
  const std::optional<u64> done =
      read_ahead_ ? read_ahead_->Read(position_, bytes) : file_.Read(position_, bytes);
  Report(bytes_read, done.value_or(0));
  position_ += done.value_or(0);
  return done ? ResultOk : ResultReadFailed;
}

Result CuxFileStream::Write(const void* buffer, u64 count, u64* bytes_written) {
  Report(bytes_written, 0);
  // Tested before the buffer and the open state, so an empty write succeeds even with a null
  // buffer or on a closed stream.
  if (count == 0) return ResultOk;
  if (!buffer) return ResultNullArgument;
  if (!IsOpen()) return ResultWrongOpenState;
  if (read_ahead_) read_ahead_->Forget();
  seen_version_.reset();
  const u64 done = file_.Write(position_, {static_cast<const u8*>(buffer), count});
  Report(bytes_written, done);
  position_ += done;
  // A partial write fails but still counts: 60 of 100 bytes done reports 60 and moves the position
  // by 60.
  return done == count ? ResultOk : ResultWriteFailed;
}

Result CuxFileStream::GetPosition(u64* position) {
  if (!position) return ResultNullArgument;
  return IsOpen() ? Answer(position, position_) : ResultWrongOpenState;
}

Result CuxFileStream::SetPosition(u64 position) {
  if (!IsOpen()) return ResultWrongOpenState;
  if (position > platform::kMaxFileOffset) return ResultSeekFailed;
  position_ = position;
  return ResultOk;
}

Result CuxFileStream::Seek(i64 offset, u32 origin) {
  return IsOpen() ? SeekLikeFile(*this, offset, origin) : ResultWrongOpenState;
}

Result CuxFileStream::SetSize(u64 size) {
  if (!IsOpen()) return ResultWrongOpenState;
  if (size > platform::kMaxFileOffset) return ResultSeekFailed;
  if (read_ahead_) read_ahead_->Forget();
  seen_version_.reset();
  if (!file_.SetLength(size)) return ResultFileOperationFailed;
  // Shrinking pulls the position back to the new end, 70 to 40 for a size of 40; growing leaves it
  // alone.
  position_ = std::min(position_, size);
  return ResultOk;
}

Result CuxFileStream::GetSize(u64* size) {
  if (!size) return ResultNullArgument;
  if (!IsOpen()) return ResultWrongOpenState;
  const std::optional<u64> length = read_ahead_ ? read_ahead_->Length() : file_.Length();
  *size = length.value_or(0);
  return length ? ResultOk : ResultFileOperationFailed;
}

Result CuxFileStream::Copy(CuxStream_i* destination, u64 count, u64* bytes_read,
                           u64* bytes_written) {
  if (!destination) return ResultNullArgument;
  if (!IsOpen()) return ResultWrongOpenState;
  return CopyInChunks(*this, *destination, count, bytes_read, bytes_written);
}

Result CuxFileStream::Copy64(CuxStream_i* destination, u64 count, u64* bytes_read,
                             u64* bytes_written) {
  u64 copied = 0;
  const Result result = Copy(destination, count, &copied, nullptr);
  // After a failure, or for a count of zero, the caller's counters are left untouched.
  if (Succeeded(result) && count != 0) {
    Report(bytes_read, copied);
    Report(bytes_written, copied);
  }
  return result;
}

Result CuxFileStream::GetPath(char16_t* buffer, u32* length) {
  if (path_.empty()) return ResultNotInitialized;
  ReportPath(Path(), buffer, length);
  return ResultOk;
}

// Answers from the cached status, which a writer takes anew after its own changes have dropped it.
// Version, by contrast, asks the file at each call.
std::optional<platform::FileVersion> CuxFileStream::VersionAsSeen() {
  // Only a writer changes the file; a reader that took no status at its open needs none.
  if (!seen_version_ && IsOpen() && file_.Access().write) seen_version_ = file_.Version();
  return seen_version_;
}

std::optional<platform::FileVersion> CuxFileStream::Version() {
  if (!IsOpen()) return std::nullopt;
  seen_version_ = file_.Version();
  return seen_version_;
}

bool CuxFileStream::BeginSave() { return IsOpen() && ClaimSaveIfShared(file_); }

void CuxFileStream::EndSave() {
  if (IsOpen() && file_.Access().share_write) platform::ReleaseSave(file_.Descriptor());
}

std::optional<u64> CuxFileStream::FreeRoom() { return IsOpen() ? file_.FreeRoom() : std::nullopt; }

// Has three outcomes: true once the new file is in place, false if the caller may write the old
// file where it lies, and a failed Require if the save must not go on. position_ is not touched.
bool CuxFileStream::ReplaceWhole(const std::function<void(CuxStream_i& successor)>& fill) {
  // A stream that may not write the file may not replace it either. The others' descriptors would
  // go on with the old file, and so would not see the new one.
  if (!IsOpen() || !file_.Access().write || path_.empty() ||
      platform::IsHeldByOthers(file_.Descriptor())) {
    return false;
  }
  const std::optional<std::string> name = platform::ToFileName(Path());
  platform::CuxSuccessor replacement;
  const Ref<CuxFileStream> successor = MakeObject<CuxFileStream>();
  // As the save found it, and as it must be when the new file takes its name.
  const std::optional<platform::FileVersion> expected = seen_version_;
  if (!name) return false;
  // Only what a new file may not be given is a reason to write the old one where it lies, which a
  // crash can leave half done. A new file that cannot be made, for want of room or of
  // descriptors, refuses the save.
  const platform::Succession begun = replacement.Begin(file_, *name, successor->file_);
  if (begun == platform::Succession::Refused) return false;
  // locked_ stays set across the exchange, so a stream that holds the lock needs it on the new
  // file too, before that file takes the name.
  Require(begun == platform::Succession::Done && (!locked_ || successor->file_.TryLock()),
          ResultWriteFailed);
  // Begin works on file_ directly and bypasses Open, so the mode has to be carried over by hand.
  successor->mode_ = mode_;
  fill(*successor);
  if (read_ahead_) read_ahead_->Forget();
  seen_version_.reset();
  // The save's own claim goes with the old descriptor.
  Require(ClaimSaveIfShared(successor->file_), ResultFileOperationFailed);
  const platform::Succession committed = replacement.Commit(successor->file_, file_, expected);
  Require(committed != platform::Succession::Failed, ResultWriteFailed);
  // Unlike a refusal by Begin, one by Commit is an error and not false, so it does not send the
  // caller to write in place.
  Require(committed == platform::Succession::Done, ResultFileOperationFailed);
  seen_version_ = file_.VersionAtOpen();
  return true;
}

Result CuxFileStream::Lock(u32 timeout_ms) {
  using Clock = std::chrono::steady_clock;
  if (!IsOpen()) return ResultWrongOpenState;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // The lock is tried before the deadline is looked at, so a timeout of 0 still gets one attempt.
  // Locks are not counted: a second Lock returns at once, and one Unlock undoes both.
  while (!locked_ && !file_.TryLock()) {
    if (Clock::now() > deadline) return ResultLockTimeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  locked_ = true;
  return ResultOk;
}

Result CuxFileStream::Unlock() {
  if (!IsOpen()) return ResultWrongOpenState;
  // Unlocking without a lock succeeds. If the system call fails, locked_ stays true and Unlock can
  // be tried again.
  if (locked_ && !file_.Unlock()) return ResultFailed;
  locked_ = false;
  return ResultOk;
}

}  // namespace cux
