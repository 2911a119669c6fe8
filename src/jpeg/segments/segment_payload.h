#pragma once

#include "jpeg/segments/segment_types.h"
#include "paths/changes/change_flags.h"
#include "paths/parsers/stored_bytes.h"

namespace cux::jpeg {

/// Fills `header` from the `length`-byte payload at the stream's position. A payload that is
/// shorter or lacks the signature fails with ParseResultBadFormat, and one that no segment can hold
/// with ParseResultTooLarge.
void ReadPayloadHeader(CuxStream_i& stream, u32 length, std::string_view signature,
                       ByteSpan header);

template <std::size_t kSize>
std::array<u8, kSize> ReadPayloadHeader(CuxStream_i& stream, u32 length,
                                        std::string_view signature) {
  std::array<u8, kSize> header;
  ReadPayloadHeader(stream, length, signature, header);
  return header;
}

/// The bytes of one segment behind its length field. They stay in the file until they are needed.
class SegmentPayload {
 public:
  /// No segment yet.
  SegmentPayload() = default;
  /// The `length` bytes at the stream's position.
  SegmentPayload(CuxStream_i& stream, u64 base, u32 length);

  u64 Size() const { return bytes_.Size(); }
  bool IsEmpty() const { return Size() == 0; }
  const ChangeFlags& Changes() const { return changes_; }
  u64 LatestOffset() const { return placement_.LatestOffset(); }

  /// Valid until the next Replace.
  ByteSpan Load() { return bytes_.Load(); }
  /// The same, for a change that keeps the size.
  ByteSpan Edit();
  /// Bytes that are known to be the same are no change.
  void Replace(Bytes bytes) noexcept;

  /// Writes the whole segment.
  void WriteAt(CuxStream_i& target, u64 base, u16 marker);
  /// Writes a changed payload over the old one, all but its first `kept` bytes.
  void WriteInPlace(CuxStream_i& stream, std::size_t kept);
  void Rebase(CuxStream_i& stream, u64 base);
  void DropWriteRecords(Drop how) { placement_.writes.Forget(how); }

 private:
  StoredBytes bytes_;
  Placement placement_;
  ChangeFlags changes_;
};

}  // namespace cux::jpeg
