#pragma once

#include <memory>
#include <optional>

#include "platform/file.h"
#include "runtime/types.h"

namespace cux {

/// Spares the system calls of a parser's many small reads from a file that nobody else writes. It
/// keeps the file's length, its head, to which parsers keep coming back, and the page that
/// was last read elsewhere. Both operations answer as those of the file do. A small file, or one
/// that is read only in its head, takes no more memory than it has bytes there, once its length
/// is known: from the open, or from a read that comes short.
class ReadAhead {
 public:
  /// The file has just been opened.
  explicit ReadAhead(const platform::CuxFile& file) : file_(file), length_(file.LengthAtOpen()) {}
  /// Leaves the room of a full head to the next open.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Reads the head; false where the file cannot be read there, as a folder or a pipe cannot.
  bool ReadHead() { return Fill(head_, 0); }
  std::optional<std::size_t> Read(u64 offset, ByteSpan buffer);
  std::optional<u64> Length();

  /// The bytes of the head from `offset` on, as far as they have been read; empty beyond them.
  /// They stay as they are until the file changes.
  ByteView Held(u64 offset) const {
    if (offset >= head_.length) return {};
    return {head_.room.get() + offset, head_.length - static_cast<std::size_t>(offset)};
  }

  /// Must precede every change to the file.
  void Forget();

 private:
  /// Takes in the metadata of most pictures, for about what one more call would cost.
  static constexpr std::size_t kHeadSize = 24 << 10;
  static constexpr std::size_t kPageSize = 4 << 10;

  /// A part of the file, and the room to hold it, which is made as large as what it has to hold.
  struct Window {
    explicit Window(std::size_t size) : most(size) {}

    bool Holds(u64 from, u64 count) const {
      return from >= offset && Fits(from - offset, count, length);
    }

    /// The most that the window holds.
    std::size_t most;
    std::unique_ptr<u8[]> room;
    std::size_t room_size = 0;
    u64 offset = 0;
    std::size_t length = 0;
  };

  bool Fill(Window& window, u64 offset);
  /// Null without the memory.
  static std::unique_ptr<u8[]> NewRoom(std::size_t size);

  const platform::CuxFile& file_;
  std::optional<u64> length_;
  Window head_{kHeadSize};
  Window page_{kPageSize};
};

}  // namespace cux
