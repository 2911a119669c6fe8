#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/file.h"

#include "cux/stream.h"
#include "runtime/object/component.h"

// What the stream classes have in common.

namespace cux {

/// Stores a byte count where the caller wants to know it.
inline void Report(u64* out, u64 count) {
  if (out) *out = count;
}

/// Answers a getter; null gives `when_null`.
template <class T>
Result Answer(T* out, std::type_identity_t<T> value, Result when_null = ResultNullArgument) {
  if (!out) return when_null;
  *out = value;
  return ResultOk;
}

/// Seek for a stream that behaves like a file, through its other operations.
Result SeekLikeFile(CuxStream_i& stream, i64 offset, u32 origin);

/// Hands `bytes` to a copy's destination and adds what it took to `total`. A destination that takes
/// only a part gives ResultFileOperationFailed.
Result Deliver(ByteView bytes, CuxStream_i& destination, u64& total);

/// CopyTo through a buffer.
Result CopyInChunks(CuxStream_i& source, CuxStream_i& destination, u64 count, u64* bytes_read,
                    u64* bytes_written);

/// The body of every Clone.
Result CloneIntoMemory(CuxStream_i& source, CuxStream_i** out);

/// The body of GetPath.
void ReportPath(std::u16string_view path, char16_t* buffer, u32* length);

/// What a stream of ours on a file of the system tells the code that writes through it.
class FileBacked {
 public:
  /// False once the file has lost its last name, because another has replaced or deleted it: what
  /// is written then reaches nobody.
  virtual bool IsLinked() = 0;
  /// Whether all that was written has reached the disk, so that no later write can reach it first.
  virtual bool Sync() = 0;

  /// The file as this stream last saw it: as it was opened, or as its own last change left it.
  /// Nothing where the stream cannot tell, and then no save is checked against it.
  virtual std::optional<platform::FileVersion> VersionAsSeen() { return std::nullopt; }
  /// The file as it is now; nothing once it has lost its last name.
  virtual std::optional<platform::FileVersion> Version() { return std::nullopt; }
  /// Keeps the saves of other users of this library off the file until EndSave. False while one
  /// of theirs holds it.
  virtual bool BeginSave() { return true; }
  virtual void EndSave() {}
  /// The bytes from `offset` on that the stream keeps in memory, as far as it keeps them in one
  /// run; empty where it keeps none there. They last until the stream changes the file.
  virtual ByteView Held(u64 /*offset*/) { return {}; }
  /// The bytes that can still be written to the volume; nothing where unknown.
  virtual std::optional<u64> FreeRoom() { return std::nullopt; }
  /// Has `fill` write the whole new content into a new file beside this one, which then takes
  /// this file's name, and goes on with that. False, having done nothing, where a new file could
  /// not stand in for this one unseen. A failure is thrown, with the file as it was: a new file
  /// that cannot be made or brought to the disk gives ResultWriteFailed.
  virtual bool ReplaceWhole(const std::function<void(CuxStream_i& successor)>& /*fill*/) {
    return false;
  }

 protected:
  ~FileBacked() = default;
};

/// The stream of ours on a file that `stream` is; null for any other.
FileBacked* AsFileBacked(CuxStream_i& stream);

/// Returns once what was written to `stream`, a stream of ours on a file, is on the disk; fails
/// with ResultFileOperationFailed where it cannot be. Nothing to do for any other stream.
void Barrier(CuxStream_i& stream);

// The two faces of a stream declare the same signatures, so one override would serve both. A class
// whose two CopyTo differ derives from these adapters, which give them names of their own.

template <class Face>
class PrimaryStreamFace : public Face {
 public:
  Result CopyTo(CuxStream_i* destination, u64 count, u64* read, u64* written) final {
    return Copy(destination, count, read, written);
  }

 private:
  virtual Result Copy(CuxStream_i* destination, u64 count, u64* read, u64* written) = 0;
};

class Stream64Face : public CuxStream64_i {
 public:
  Result CopyTo(CuxStream_i* destination, u64 count, u64* read, u64* written) final {
    return Copy64(destination, count, read, written);
  }

 private:
  virtual Result Copy64(CuxStream_i* destination, u64 count, u64* read, u64* written) = 0;
};

}  // namespace cux
