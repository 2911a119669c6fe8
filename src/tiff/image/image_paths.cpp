/*
 * Answers path requests on image data, either through the root of a JPEG stream or on the plain
 * bytes of the pieces. Load decides which on first use, by opening a single stored piece that
 * starts like a JPEG stream. Replace makes the same choice for new data and marks it as loaded, so
 * that the stored pieces are not looked at again. Offsets come from the last write if there was
 * one, or else from the file.
 */
#include <algorithm>

#include "paths/parsers/child_requests.h"
#include "runtime/object/class_table.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/image/image_data.h"

// The path operations of image data: a JPEG stream answers through its root, pieces as bytes.

namespace cux::tiff {
namespace {

constexpr u16 kStartOfImage = Key::Soi;

// JPEG markers have their high byte first, whatever the byte order of the TIFF structure. The
// length test keeps a one-byte piece from being read beyond its end.
bool StartsWithSoi(const TiffSource& source, Extent extent) {
  return extent.length >= sizeof(kStartOfImage) &&
         ReadIntAt<u16>(*source.stream, source.base + extent.offset, kBigEndian) == kStartOfImage;
}

/// Only a path opens a nested JPEG stream, so the path tells how deep that one lies.
u32 ImageDepth(CuxPathBlockList_i& path) {
  u32 depth = 0;
  // The path already stands behind this image's own element, so an outermost thumbnail has depth
  // 1.
  for (u64 i = 0; i < path.GetCurrentIndex(); ++i) {
    if (path.GetAt(i)->GetKeyValue() == Key::Image) ++depth;
  }
  return depth;
}

/// Cuts `size` bytes into strips of `row_size` bytes and a rest.
PieceLayout Resplit(u32 size, u32 row_size) {
  // A strip size of 0 would keep the loop from advancing. For 10 bytes and rows of 4, the strips
  // start at 0, 4 and 8 with sizes 4, 4 and 2.
  const u32 strip_size = row_size != 0 ? row_size : size;
  PieceLayout layout;
  for (u32 offset = 0; offset < size; offset += layout.byte_counts.back()) {
    layout.offsets.push_back(offset);
    layout.byte_counts.push_back(std::min(strip_size, size - offset));
  }
  return layout;
}

bool PicksBytesOf(const EntryRequest& request, u64 size) {
  const auto addresses_byte = [size](u32 index) {
    return std::in_range<i32>(index) && index < size;
  };
  // An empty list passes, since it asks for the whole data.
  return std::ranges::all_of(request.indexes, addresses_byte);
}

}  // namespace

void CuxImageData::Load(const EntryRequest& request) {
  if (loaded_) return;
  Require(ImageDepth(*request.path) <= kMaxTiffNesting, ParseResultBadFormat);
  CheckedSize();
  // Each of several JPEG-compressed strips is a stream of its own, so they stay pieces.
  if (stored_.offsets.size() == 1) {
    const Extent extent = {stored_.offsets[0], stored_.byte_counts[0]};
    if (StartsWithSoi(owner_.Source(), extent)) {
      // When the content turns out not to be a readable JPEG stream, `jpeg_` stays null and the
      // data is served as bytes. Other failures are passed on, and `loaded_` stays false so that
      // the next request tries again.
      const Result result = ParserBoundary([&] { jpeg_ = OpenJpeg(owner_.Source(), extent); });
      if (!IsContentFailure(result)) Check(result);
    }
  }
  loaded_ = true;
}

Ref<HostedRoot> CuxImageData::OpenJpeg(const TiffSource& source, Extent extent) const {
  Ref<HostedRoot> jpeg = NewInstance<HostedRoot>(ClassId::JPEGParser);
  OpenRootAt(*jpeg, *source.stream, source.base, extent);
  Check(jpeg->SetParent(host_.Get()));
  return jpeg;
}

Result CuxImageData::GetValueAt(const EntryRequest& request, CuxVariant_i& out) {
  Load(request);
  if (jpeg_) {
    return request.IsLeaf() ? jpeg_->GetValueAt(request.path, &out) : ParseResultOutOfRange;
  }
  if (request.Continues()) return ParseResultNotFound;
  if (!PicksBytesOf(request, CheckedSize())) return ParseResultOutOfRange;

  Bytes bytes = request.indexes.empty() ? ReadAll() : Bytes();
  for (const u32 index : request.indexes) bytes.push_back(ByteAt(index));
  DecodeArray(VariantType::Undefined, bytes, kHostOrder, out);
  return ResultOk;
}

Result CuxImageData::SetValueAt(const EntryRequest& request, CuxVariant_i& value, u32 row_size) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  if (request.Continues()) return SetInsideJpeg(request, value);
  // Under the option only an existing JPEG stream may be replaced. Without it the old data is not
  // loaded, so even unreadable data can be replaced.
  if (ReadOptionFlag(request.path)) {
    Load(request);
    if (!jpeg_) return ParseResultNotCreated;
  }
  if (!ShapeOf(value).IsBytesOrObject()) return ParseResultBadValueType;
  Replace(VariantToStream(value), row_size);
  return ResultOk;
}

Result CuxImageData::SetInsideJpeg(const EntryRequest& request, CuxVariant_i& value) {
  if (IsRemoved()) return ParseResultNotImplemented;
  Load(request);
  if (!jpeg_) {
    // Pieces that are no JPEG stream have nothing inside to set. Where there are no pieces at all,
    // an empty root is started, which needs a new layout because it has no old room.
    if (!Pieces().offsets.empty()) return ParseResultNotFound;
    jpeg_ = NewInstance<HostedRoot>(ClassId::JPEGParser);
    flags_.MarkResized();
  }
  return jpeg_->SetValueAt(request.path, &value);
}

// The size test and the opening of the stream come before the first member changes, so data
// refused there leaves the old data in place.
void CuxImageData::Replace(const Ref<CuxMemoryStream_i>& data, u32 row_size) {
  const u32 size = Narrow<u32>(SizeOf(*data));
  Require(size != 0, ParseResultBadData);
  const TiffSource source = {data.Get(), 0, size, owner_.Order()};
  const Extent whole = {0, size};
  Ref<HostedRoot> jpeg = StartsWithSoi(source, whole) ? OpenJpeg(source, whole) : nullptr;

  replaced_ = Resplit(size, jpeg ? 0 : row_size);
  replacement_ = data;
  jpeg_ = std::move(jpeg);
  pair_ = jpeg_ ? kJpegPair : kStripPair;
  loaded_ = true;
  // The flags are assigned, not merged, so an earlier removal no longer stands. FitsStoredPieces
  // reads `replaced_`, which must be set by now.
  flags_ = {.modified = true, .size_changed = jpeg_ || !FitsStoredPieces()};
}

bool CuxImageData::FitsStoredPieces() const {
  if (replaced_.byte_counts != stored_.byte_counts) return false;
  if (stored_.offsets.size() != stored_.byte_counts.size()) return false;
  // The old pieces must be there, in order and apart, to take the new bytes.
  u64 end = 1;
  for (std::size_t i = 0; i < stored_.offsets.size(); ++i) {
    // Starting `end` at 1 refuses a piece at offset 0. Pieces of 50 bytes at 100 and 150 pass, but
    // at 100 and 140 the second begins before 150 and fails.
    if (stored_.offsets[i] < end) return false;
    end = u64{stored_.offsets[i]} + stored_.byte_counts[i];
  }
  return end <= owner_.Source().size;
}

Result CuxImageData::RemoveAt(const EntryRequest& request) {
  // Data that cannot be read can still be removed whole.
  if (!request.IsWhole() || request.Continues()) Load(request);
  // A whole removal may get here without a load, so `jpeg_` can be null for a JPEG stream too.
  if (jpeg_ ? !request.IsLeaf() : !request.IsWhole()) return ParseResultOutOfRange;
  if (request.Continues()) return jpeg_ ? jpeg_->RemoveAt(request.path) : ParseResultNotImplemented;
  flags_.MarkRemoved();
  return ResultOk;
}

Result CuxImageData::GetChildNamesAt(const EntryRequest& request, CuxVariant_i& names) {
  if (!request.IsLeaf()) return ParseResultOutOfRange;
  Load(request);
  return jpeg_ ? jpeg_->GetChildNamesAt(request.path, &names) : ParseResultNotImplemented;
}

Result CuxImageData::ExistsAt(const EntryRequest& request, bool& exists) {
  Load(request);
  if (jpeg_ && request.IsLeaf()) return jpeg_->ExistsAt(request.path, &exists);
  // An index on a JPEG stream that does not select it as a leaf gives false, not an error.
  exists = !jpeg_ && !request.Continues() && PicksBytesOf(request, CheckedSize());
  return ResultOk;
}

std::optional<u32> CuxImageData::GetOffsetOf(const EntryRequest& request) {
  Require(request.indexes.size() <= 1, ParseResultOutOfRange);
  const std::vector<u32>* written = written_offsets_.Newest();
  if (!request.Continues()) {
    const std::vector<u32>& offsets = written ? *written : stored_.offsets;
    Require(!offsets.empty(), ParseResultInvalidRequest);
    const u32 index = request.IsWhole() ? 0 : request.indexes.front();
    return index < offsets.size() ? std::optional(offsets[index]) : std::nullopt;
  }

  Load(request);
  const std::optional<u32> offset = jpeg_ ? OffsetIn(*jpeg_, request.path) : std::nullopt;
  // An edited root was written by itself, so its answer stands. Otherwise the offset is shifted:
  // an element at 5020 in a piece read from 5000 and written to 800 is now at 820.
  if (!offset || !written || IsJpegEdited()) return offset;
  // A root whose bytes were copied does not know that it has moved.
  return *offset - Pieces().offsets.front() + written->front();
}

}  // namespace cux::tiff
