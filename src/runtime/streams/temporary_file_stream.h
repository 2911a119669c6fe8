#pragma once

#include <string>

#include "runtime/streams/file_stream.h"
#include "runtime/text/shared_wide_text.h"

namespace cux {

/// A file stream on a file with a new name, which lives as long as the stream.
class CuxTemporaryFileStream
    : public Component<PrimaryStreamFace<CuxTemporaryFileStream_i>, Stream64Face> {
 public:
  Result Read(void* buffer, u64 count, u64* bytes_read) override {
    return Forward(&CuxStream_i::Read, buffer, count, bytes_read);
  }
  Result Write(const void* buffer, u64 count, u64* bytes_written) override {
    return Forward(&CuxStream_i::Write, buffer, count, bytes_written);
  }
  Result GetPosition(u64* position) override {
    return Forward(&CuxStream_i::GetPosition, position);
  }
  Result SetPosition(u64 position) override { return Forward(&CuxStream_i::SetPosition, position); }
  Result Seek(i64 offset, u32 origin) override {
    return Forward(&CuxStream_i::Seek, offset, origin);
  }
  Result SetSize(u64 size) override { return Forward(&CuxStream_i::SetSize, size); }
  Result GetSize(u64* size) override { return Forward(&CuxStream_i::GetSize, size); }
  Result Clone(CuxStream_i** out) override { return Forward(&CuxStream_i::Clone, out); }
  Result Reopen(u32 mode) override { return Forward(&CuxStream_i::Reopen, mode); }
  Result Close() override;
  bool IsOpen() override { return inner_ && inner_->IsOpen(); }
  Result GetMode(u32* mode) override { return Forward(&CuxStream_i::GetMode, mode); }

  Result Open(const char16_t* folder, u32 mode, bool open_now) override;
  Result SetTargetPath(const char16_t* path) override;

  /// Opens, for reading and writing, a file in the system's temporary folder that no folder lists:
  /// one that a process which is killed leaves nowhere. It goes when the stream is finished or
  /// closed, and cannot be moved over a target.
  Result OpenUnnamed();

 protected:
  void OnLastRelease() noexcept { Finish(); }

 private:
  template <class... Args>
  Result Forward(Result (StreamOperations::*operation)(Args...), Args... args) {
    return inner_ ? (*inner_.*operation)(args...) : ResultNotInitialized;
  }

  /// Closes and deletes the file of an earlier Open.
  void Restart();

  Result Copy(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Copy64(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result CheckDestination(CuxStream_i* destination);

  /// Closes the file and moves it over the target or, without one, deletes it.
  void Finish() noexcept;
  Result CommitToTarget();

  Ref<CuxFileStream_i> inner_;
  /// Empty for an unnamed file.
  std::string temp_name_;
  SharedWideText target_path_;
  /// A close has failed, so the file may lack some of what was written.
  bool incomplete_ = false;
};

}  // namespace cux
