/*
 * Follows image-resource records from segment to segment to tell whether the next one starts
 * inside a record. Follow carries over either the number of bytes still owed to a record or the
 * bytes of a header that was cut short, never both.
 */
#include "jpeg/segments/resource_continuation.h"

#include <algorithm>

#include "jpeg/segments/segment_types.h"
#include "paths/codecs/image_resource.h"

namespace cux::jpeg {

bool ResourceContinuation::ContinuesCutResource(CuxStream_i& stream, Extent payload) {
  if (const std::optional<Extent> previous = std::exchange(previous_, payload)) {
    const CuxStreamPositionGuard position(stream);
    const u64 signature_size = kImageResourcesSignature.size();
    Follow(ReadRange(stream, previous->offset + signature_size, previous->length - signature_size));
  }
  return IsCut();
}

void ResourceContinuation::Follow(ByteView records) {
  Bytes joined = std::exchange(cut_header_, {});
  ByteWriter(joined, kBigEndian).Append(records);

  // With 100 bytes owed and 60 arriving, the loop is skipped and 100 - 60 = 40 stay owed.
  u64 next = missing_data_;
  u64 data_end = next;
  while (next < joined.size()) {
    const ByteView rest = ByteView(joined).subspan(next);
    const std::optional<ImageResourceHeader> header = ImageResourceHeader::Peek(rest);
    if (!header) {
      // Zeros up to the end are taken as filler, not as a cut header.
      if (!IsAllZero(rest)) cut_header_.assign(rest.begin(), rest.end());
      break;
    }
    next += header->RecordSize();
    data_end = next - header->DataPadding();
  }
  // Many writers leave out the pad byte of a segment's last record.
  missing_data_ = data_end > joined.size() ? next - joined.size() : 0;
}

}  // namespace cux::jpeg
