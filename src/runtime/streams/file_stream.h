#pragma once

#include <optional>
#include <string>

#include "platform/file.h"
#include "runtime/pod_array.h"
#include "runtime/streams/read_ahead.h"
#include "runtime/streams/stream_support.h"

namespace cux {

/// Opens the file that `path` names as the OpenMode bits ask. `creation` is how a writer that does
/// not truncate treats a missing file.
/// `reads_at_once` as in FileAccess.
Result OpenFile(platform::CuxFile& file, std::u16string_view path, u32 mode,
                platform::Creation creation = platform::Creation::IfMissing,
                bool reads_at_once = false);

/// A stream on a file. It buffers nothing unless told to, and keeps its position without asking the
/// system.
class CuxFileStream : public Component<PrimaryStreamFace<CuxFileStream_i>, Stream64Face>,
                      public FileBacked {
 public:
  explicit CuxFileStream(platform::Creation first_creation = platform::Creation::IfMissing)
      : creation_(first_creation) {}

  Result Read(void* buffer, u64 count, u64* bytes_read) override;
  Result Write(const void* buffer, u64 count, u64* bytes_written) override;
  Result GetPosition(u64* position) override;
  Result SetPosition(u64 position) override;
  Result Seek(i64 offset, u32 origin) override;
  Result SetSize(u64 size) override;
  Result GetSize(u64* size) override;
  Result Clone(CuxStream_i** out) override { return CloneIntoMemory(*this, out); }
  Result Reopen(u32 mode) override;
  Result Close() override;
  bool IsOpen() override { return file_.IsOpen(); }
  Result GetMode(u32* mode) override { return Answer(mode, mode_); }

  Result Open(const char16_t* path, u32 mode, bool open_now) override;
  Result Flush() override { return IsOpen() ? ResultOk : ResultWrongOpenState; }
  Result GetPath(char16_t* buffer, u32* length) override;
  Result Lock(u32 timeout_ms) override;
  Result Unlock() override;
  Result ReopenAs(const char16_t* path) override { return Open(path, mode_, true); }

  bool IsLinked() override { return !IsOpen() || file_.IsLinked(); }
  bool Sync() override { return !IsOpen() || file_.Sync(); }
  std::optional<platform::FileVersion> VersionAsSeen() override;
  std::optional<platform::FileVersion> Version() override;
  bool BeginSave() override;
  void EndSave() override;
  std::optional<u64> FreeRoom() override;
  ByteView Held(u64 offset) override {
    return read_ahead_ ? read_ahead_->Held(offset) : ByteView();
  }
  bool ReplaceWhole(const std::function<void(CuxStream_i& successor)>& fill) override;

  /// Opens a new file in `folder` for reading and writing that no folder lists and that goes when
  /// it is closed. The stream has no path, so it cannot be opened again.
  Result OpenUnnamed(const std::string& folder);

  /// Opens the file as Open does, and lets small reads share system calls until it is closed: the
  /// head of the file is read at once, which also refuses a folder or a pipe. Only for a stream
  /// that no client holds, on a file that no other stream may write.
  Result OpenReadingAhead(const char16_t* path, u32 mode);

 private:
  Result OpenNow(bool reads_at_once);
  /// Null is the empty path.
  void AssignPath(const char16_t* path);
  std::u16string_view Path() const { return {path_.data(), path_.size()}; }
  Result Copy(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Copy64(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;

  platform::CuxFile file_;
  std::optional<ReadAhead> read_ahead_;
  platform::Creation creation_;
  /// Most paths fit here, which spares every open of a file an allocation.
  uxContainer::pod_array<char16_t, 128> path_;
  /// The file as this stream last saw it; nothing once the stream has changed it since.
  std::optional<platform::FileVersion> seen_version_;
  u64 position_ = 0;
  u32 mode_ = 0;
  bool locked_ = false;
};

}  // namespace cux
