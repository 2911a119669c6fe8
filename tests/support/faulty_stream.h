#pragma once

#include <cstdint>
#include <limits>

#include "cux/cux.h"
#include "support/bytes.h"

namespace cux::test {

/// A client's own stream that behaves like a file, counts what is done to it and fails on demand.
/// It lives on the test's stack and must outlive what it is handed to.
class FaultyStream final : public CuxStream_i {
 public:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  explicit FaultyStream(Blob bytes = {}) : content(std::move(bytes)) {}

  Result QueryInterface(const GUID& iid, void** out) override;
  std::uint32_t AddRef() override { return ++references; }
  std::uint32_t Release() override { return --references; }
  Result Read(void* buffer, std::uint64_t count, std::uint64_t* done) override;
  Result Write(const void* buffer, std::uint64_t count, std::uint64_t* done) override;
  Result GetPosition(std::uint64_t* position) override;
  Result SetPosition(std::uint64_t position) override;
  Result Seek(std::int64_t offset, std::uint32_t origin) override;
  Result SetSize(std::uint64_t size) override;
  Result GetSize(std::uint64_t* size) override;
  Result CopyTo(CuxStream_i* destination, std::uint64_t count, std::uint64_t* read,
                std::uint64_t* written) override;
  Result Clone(CuxStream_i** /*out*/) override { return ResultNotSupported; }
  Result Reopen(std::uint32_t /*mode*/) override { return ResultNotApplicable; }
  Result Close() override { return ResultNotApplicable; }
  bool IsOpen() override { return true; }
  Result GetMode(std::uint32_t* mode) override;

  /// Empties the stream. This is not counted and does not fail.
  void Clear() {
    content.clear();
    position_ = 0;
  }

  Blob content;

  /// The read that finds `reads` at this number fails with ResultReadFailed; likewise the write.
  std::uint64_t failing_read = kNever;
  std::uint64_t failing_write = kNever;
  /// The same for the calls that get or set the size or the position, with
  /// ResultFileOperationFailed.
  std::uint64_t failing_measure = kNever;
  /// A full disk: a write beyond this size is taken up to it, and fails with ResultWriteFailed.
  std::uint64_t max_size = kNever;
  /// Every write takes at most this many bytes, and calls that a success.
  std::uint64_t max_write = kNever;
  /// A process that dies: from the write of this number on, no write or resize takes effect.
  std::uint64_t killing_write = kNever;
  bool killed = false;

  std::uint32_t references = 0;
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
  std::uint64_t measures = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;

 private:
  std::uint64_t position_ = 0;
};

}  // namespace cux::test
