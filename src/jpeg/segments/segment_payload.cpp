/*
 * Holds the payload of one segment, in the file or in memory, and writes it out as a new segment
 * or over its old place. Edit and Replace raise the change flags, WriteInPlace goes by them, and
 * Rebase clears them.
 */
#include "jpeg/segments/segment_payload.h"

#include <algorithm>

#include "jpeg/segments/segment_writer.h"

namespace cux::jpeg {

void ReadPayloadHeader(CuxStream_i& stream, u32 length, std::string_view signature,
                       ByteSpan header) {
  Require(length <= kMaxPayloadSize, ParseResultTooLarge);
  // Checked before the read, which would otherwise run past the end of the payload.
  Require(length >= header.size(), ParseResultBadFormat);
  ReadExact(stream, header);
  Require(HasSignature(header, signature), ParseResultBadFormat);
}

SegmentPayload::SegmentPayload(CuxStream_i& stream, u64 base, u32 length) {
  placement_.Bind(stream, base, length);
  bytes_ = StoredBytes(stream, {placement_.Start(), length});
}

ByteSpan SegmentPayload::Edit() {
  const ByteSpan bytes = Load();
  changes_.modified = true;
  return bytes;
}

void SegmentPayload::Replace(Bytes bytes) noexcept {
  // Bytes that are still in the file are not read for the comparison, so replacing them counts as
  // a change.
  if (bytes_.IsLoaded() && std::ranges::equal(bytes, Load())) return;
  changes_.modified = true;
  // Needs the old size, so it comes before `bytes_` is replaced.
  changes_.size_changed |= bytes.size() != Size();
  bytes_ = StoredBytes(std::move(bytes));
}

void SegmentPayload::WriteAt(CuxStream_i& target, u64 base, u16 marker) {
  WriteSegment(target, base, marker, Size(), placement_, [&] { bytes_.WriteTo(target); });
}

void SegmentPayload::WriteInPlace(CuxStream_i& stream, std::size_t kept) {
  Require(!changes_.size_changed, ParseResultNotOpened);
  if (changes_.modified) WriteExactAt(stream, placement_.Start() + kept, Load().subspan(kept));
}

void SegmentPayload::Rebase(CuxStream_i& stream, u64 base) {
  placement_.Rebase(base);
  bytes_.Rebase(stream, placement_.Start());
  changes_ = {};
}

}  // namespace cux::jpeg
