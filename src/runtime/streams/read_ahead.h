#pragma once

#include <array>
#include <optional>

#include "platform/file.h"
#include "runtime/types.h"

namespace cux {

/// Spares the system calls of a parser's many small reads from a file that nobody else writes. It
/// keeps the file's length, its first page, to which parsers keep coming back, and the page that
/// was last read elsewhere. Both operations answer as those of the file do.
class ReadAhead {
 public:
  /// The file has just been opened.
  explicit ReadAhead(const platform::CuxFile& file) : file_(file), length_(file.LengthAtOpen()) {}

  std::optional<std::size_t> Read(u64 offset, ByteSpan buffer);
  std::optional<u64> Length();

  /// Must precede every change to the file.
  void Forget();

 private:
  static constexpr std::size_t kPageSize = 4096;

  struct Page {
    u64 offset = 0;
    std::size_t length = 0;
    std::array<u8, kPageSize> bytes;

    bool Holds(u64 from, u64 count) const {
      return from >= offset && Fits(from - offset, count, length);
    }
  };

  const platform::CuxFile& file_;
  std::optional<u64> length_;
  Page first_;
  Page latest_;
};

}  // namespace cux
