#pragma once

#include "platform/mapping.h"
#include "runtime/streams/stream_support.h"
#include "runtime/text/shared_wide_text.h"

namespace cux {

/// A stream on a file that it does not share, through views of at most 64 MiB. While it is written
/// the file grows in whole granules; closing cuts it back to the stream's size.
class CuxMemoryMappedFileStream : public Component<CuxFileStream_i, CuxStream64_i>,
                                  public FileBacked {
 public:
  Result Read(void* buffer, u64 count, u64* bytes_read) override;
  Result Write(const void* buffer, u64 count, u64* bytes_written) override;
  Result GetPosition(u64* position) override { return AnswerIfOpen(position, position_); }
  Result SetPosition(u64 position) override;
  Result Seek(i64 offset, u32 origin) override;
  Result SetSize(u64 size) override;
  Result GetSize(u64* size) override { return AnswerIfOpen(size, logical_size_); }
  Result CopyTo(CuxStream_i* destination, u64 count, u64* bytes_read, u64* bytes_written) override;
  Result Clone(CuxStream_i** out) override;
  Result Reopen(u32 mode) override;
  Result Close() override;
  bool IsOpen() override { return file_.IsOpen(); }
  Result GetMode(u32* mode) override { return Answer(mode, mode_, ResultInvalidArgument); }

  Result Open(const char16_t* path, u32 mode, bool open_now) override;
  Result Flush() override;
  Result GetPath(char16_t* buffer, u32* length) override;
  Result Lock(u32 /*timeout_ms*/) override { return ResultNotSupported; }
  Result Unlock() override { return ResultNotSupported; }
  Result ReopenAs(const char16_t* /*path*/) override { return ResultNotSupported; }

  bool IsLinked() override { return !IsOpen() || file_.IsLinked(); }
  bool Sync() override { return !IsOpen() || (mapping_.Flush() && file_.Sync()); }

 protected:
  void OnLastRelease() noexcept { Ignore(Close()); }

 private:
  bool Allows(OpenMode access) const { return (mode_ & access) != 0; }
  void RequireAccess(OpenMode access);
  Result AnswerIfOpen(u64* out, u64 value);
  u64 Available(u64 count) const;

  Result OpenMapping();
  void Grow(u64 need_end);
  /// The mapped bytes from the position on, up to the end of the file. `need_end` is where the
  /// whole request ends. A file that ends at the position or before fails with `when_short`.
  ByteSpan EnsureView(u64 need_end, Result when_short);

  /// Hands `use` the next `count` bytes, view by view, and moves the position over them.
  template <class Use>
  void ForEachPiece(u64 count, Result when_short, Use&& use);

  platform::CuxFile file_;
  platform::CuxMemoryMapped mapping_;
  SharedWideText path_;
  u64 position_ = 0;
  u64 logical_size_ = 0;
  u64 allocated_size_ = 0;
  u32 mode_ = 0;
  /// The file's length may differ from the stream's size.
  bool written_ = false;
};

}  // namespace cux
