#pragma once

#include <cstdint>

#include "cux/unknown.h"

namespace cux {

/// The bits of a stream's open mode.
enum OpenMode : std::uint32_t {
  kOpenRead = 1,
  kOpenWrite = 2,  ///< Without kOpenTruncate, a missing file is created.
  kOpenReadWrite = kOpenRead | kOpenWrite,
  kOpenTruncate = 4,     ///< The file must exist and is emptied.
  kOpenShareRead = 8,    ///< Other users of this library may read the file meanwhile.
  kOpenShareWrite = 16,  ///< Other users of this library may write the file meanwhile.
};

enum SeekOrigin : std::uint32_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

struct CuxStream_i;

/// The operations of CuxStream_i and CuxStream64_i. Pointers to byte counts may be null.
struct StreamOperations : CuxUnknown_i {
  /// Reads up to `count` bytes; fewer mean that the data ends. At the very end a memory stream
  /// answers ResultOutOfRange, and a stream on a file succeeds with no bytes.
  virtual Result Read(void* buffer, std::uint64_t count, std::uint64_t* bytes_read) = 0;
  /// Writes at the position, extending the data where needed.
  virtual Result Write(const void* buffer, std::uint64_t count, std::uint64_t* bytes_written) = 0;
  virtual Result GetPosition(std::uint64_t* position) = 0;
  /// A memory stream refuses a position beyond its size with ResultOutOfRange.
  virtual Result SetPosition(std::uint64_t position) = 0;
  /// Moves to `offset` from a SeekOrigin.
  virtual Result Seek(std::int64_t offset, std::uint32_t origin) = 0;
  /// Cuts or extends the data; a position beyond the new size moves to it.
  virtual Result SetSize(std::uint64_t size) = 0;
  virtual Result GetSize(std::uint64_t* size) = 0;
  /// Copies up to `count` bytes from this position to that of `destination`, advancing both. The
  /// stream itself as destination gives ResultInvalidArgument.
  virtual Result CopyTo(CuxStream_i* destination, std::uint64_t count, std::uint64_t* bytes_read,
                        std::uint64_t* bytes_written) = 0;
  /// Hands out a memory stream, at position 0, with a copy of all the bytes.
  virtual Result Clone(CuxStream_i** out) = 0;
  /// Opens a closed stream's file again; mode 0 keeps the stored mode, kOpenTruncate included.
  virtual Result Reopen(std::uint32_t mode) = 0;
  virtual Result Close() = 0;
  virtual bool IsOpen() = 0;
  virtual Result GetMode(std::uint32_t* mode) = 0;
};

/// A run of bytes with a position. Clients may implement it to hand their own data to a parser.
struct CuxStream_i : StreamOperations {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("4CF37F9A-988D-0245-B07C-0C9234013C72");
};

/// The second face of the library's streams. A file stream's CopyTo reports its totals through
/// this face only when it succeeds.
struct CuxStream64_i : StreamOperations {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("14BE9FBA-1611-7D4E-8B95-A9C48AA7600D");
};

/// A stream that holds its bytes in memory. Bytes gained by growing read as zero.
struct CuxMemoryStream_i : CuxStream_i {
  using Extends = CuxStream_i;
  static constexpr GUID kIid = MakeGuid("3567F2D0-7C23-4340-82F2-F150C7E0EC52");

  /// Frees the bytes and returns to the chunk size 1024.
  virtual Result Reset() = 0;
  /// Starts over with `size` zero bytes.
  virtual Result Init(std::uint64_t size, std::uint32_t chunk_size) = 0;
  /// The capacity grows to multiples of the chunk size; with 0 it follows the size.
  virtual Result GetChunkSize(std::uint32_t* chunk_size) = 0;
  virtual Result SetChunkSize(std::uint32_t chunk_size) = 0;
  virtual Result GetCapacity(std::uint64_t* capacity) = 0;
  /// The address of a byte, or null beyond the data. It is valid until the capacity changes.
  virtual Result GetPointer(std::uint64_t offset, void** out) = 0;
};

/// A stream on a file. Names are UTF-8 on disk; the lone surrogates U+DC80 to U+DCFF stand for the
/// bytes 80 to FF of a name that is not.
struct CuxFileStream_i : CuxStream_i {
  using Extends = CuxStream_i;
  static constexpr GUID kIid = MakeGuid("984FEA08-53B6-C449-B6EF-4BE1D65FCBCC");

  /// Stores the path and the OpenMode bits and opens the file, now or at the next Reopen. A file
  /// that is missing, not regular or held by a stream that does not share gives ResultOpenFailed,
  /// and so does one opened for writing that may not be read.
  virtual Result Open(const char16_t* path, std::uint32_t mode, bool open_now) = 0;
  virtual Result Flush() = 0;
  /// Reports the path's length and copies that many units, with no NUL. Either may be null.
  virtual Result GetPath(char16_t* buffer, std::uint32_t* length) = 0;
  /// Takes an exclusive lock on the whole file, or gives ResultLockTimeout. It keeps out only other
  /// calls of Lock and other programs' flock, not reads or writes.
  virtual Result Lock(std::uint32_t timeout_ms) = 0;
  virtual Result Unlock() = 0;
  /// Closes the file and opens another with the stored mode.
  virtual Result ReopenAs(const char16_t* path) = 0;
};

/// A stream on a new file, which the last Release deletes or moves over a target.
struct CuxTemporaryFileStream_i : CuxStream_i {
  using Extends = CuxStream_i;
  static constexpr GUID kIid = MakeGuid("110FBA01-DF62-7F4C-8DE9-10BFC2AC8B08");

  /// Names a new file in `folder`, or in the system's temporary folder when that is null.
  virtual Result Open(const char16_t* folder, std::uint32_t mode, bool open_now) = 0;
  /// The file that the last Release replaces in one step; null for none. While a stream of this
  /// library holds the target, that step fails. Then the target stays as it was, and the new file
  /// stays where it is.
  virtual Result SetTargetPath(const char16_t* path) = 0;
};

}  // namespace cux
