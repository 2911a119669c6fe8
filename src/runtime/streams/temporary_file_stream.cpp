/*
 * Gives a file stream a file of its own, which at the end is moved over a target path or deleted.
 * Open or OpenUnnamed sets `inner_`, to which reads, writes and the like are forwarded; until then
 * they answer ResultNotInitialized. Finish, run by the last release and by Restart, closes the
 * file and lets `target_path_` decide what becomes of it.
 */
#include "runtime/streams/temporary_file_stream.h"

#include "platform/file_system.h"

namespace cux {
namespace {

// "/tmp" and "a" give "/tmp/a", as "/tmp/" does; an empty folder gives the name alone.
std::string JoinTempPath(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

}  // namespace

void CuxTemporaryFileStream::Restart() {
  if (inner_) {
    // Cleared first, so that Finish deletes the earlier file instead of moving it over the target.
    // Without an earlier open, a target path that is already set stays.
    target_path_.Clear();
    Finish();
  }
}

Result CuxTemporaryFileStream::Open(const char16_t* folder, u32 mode, bool open_now) {
  Restart();
  return RuntimeBoundary([&] {
    inner_ = MakeObject<CuxFileStream>(platform::Creation::Private);
    const std::optional<std::string> name = platform::MakeTempName();
    if (!name) return ResultFailed;
    const std::optional<std::string> place =
        folder ? platform::ToFileName(folder) : platform::TempFolder();
    if (!place) return ResultOpenFailed;
    // Stored before the open, since Finish removes or moves the file by this name, whatever the
    // open answers.
    temp_name_ = JoinTempPath(*place, *name);
    return inner_->Open(platform::FromFileName(temp_name_).c_str(), mode, open_now);
  });
}

Result CuxTemporaryFileStream::OpenUnnamed() {
  Restart();
  return RuntimeBoundary([&] {
    const Ref<CuxFileStream> inner = MakeObject<CuxFileStream>();
    inner_ = inner;
    return inner->OpenUnnamed(platform::TempFolder());
  });
}

Result CuxTemporaryFileStream::SetTargetPath(const char16_t* path) {
  return RuntimeBoundary([&] { target_path_.Assign(path); });
}

Result CuxTemporaryFileStream::Close() {
  const Result result = Forward(&CuxStream_i::Close);
  // Kept until Finish, because a later Close that succeeds does not bring back what this one lost.
  if (result == ResultCloseFailed) incomplete_ = true;
  return result;
}

Result CuxTemporaryFileStream::CheckDestination(CuxStream_i* destination) {
  if (!inner_) return ResultNotInitialized;
  // The inner stream is another object and would not recognise this one as itself. A null
  // destination is left for the inner stream to judge.
  const bool is_self = destination && IsSameObject<CuxStream_i>(*this, *destination);
  return is_self ? ResultInvalidArgument : ResultOk;
}

Result CuxTemporaryFileStream::Copy(CuxStream_i* destination, u64 count, u64* bytes_read,
                                    u64* bytes_written) {
  if (const Result result = CheckDestination(destination); Failed(result)) return result;
  return inner_->CopyTo(destination, count, bytes_read, bytes_written);
}

Result CuxTemporaryFileStream::Copy64(CuxStream_i* destination, u64 count, u64* bytes_read,
                                      u64* bytes_written) {
  if (const Result result = CheckDestination(destination); Failed(result)) return result;
  return TryQuery<CuxStream64_i>(*inner_)->CopyTo(destination, count, bytes_read, bytes_written);
}

void CuxTemporaryFileStream::Finish() noexcept {
  // The close must come before the choice below, as it may set `incomplete_`, which CommitToTarget
  // reads.
  Ignore(Close());
  inner_.Reset();
  if (target_path_.IsEmpty()) {
    if (!temp_name_.empty()) platform::RemoveFile(temp_name_);
  } else {
    // There is nobody to tell of a failure. The file then stays: it may be the only copy.
    Ignore(CommitToTarget());
  }
  temp_name_.clear();
  incomplete_ = false;
}

Result CuxTemporaryFileStream::CommitToTarget() {
  return RuntimeBoundary([&] {
    const std::optional<std::string> target = platform::ToFileName(target_path_.Text());
    // ReplaceFile comes last in the chain, so an incomplete or unnamed file never touches the
    // target.
    const bool moved =
        !incomplete_ && !temp_name_.empty() && target && platform::ReplaceFile(temp_name_, *target);
    return moved ? ResultOk : ResultFileOperationFailed;
  });
}

}  // namespace cux
