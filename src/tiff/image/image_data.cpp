/*
 * Checks, reads and writes the bytes of one image, which lie in the owner's stream until a
 * replacement takes their place. CheckedSize vets the pieces before ReadAll and CopyPieces walk
 * them through ForEachRun. For a new layout SubstituteEntries first puts zeroed entries into the
 * directory, and once those are written WritePieces appends the data and patches in the real
 * offsets and sizes. An edited JPEG stream is written by its root instead of being copied.
 */
#include "tiff/image/image_data.h"

#include <algorithm>

#include "tiff/directories/meta_block_parser.h"

// Image data as pieces, and how it is written. image_paths.cpp has the path operations.

namespace cux::tiff {

CuxImageData::CuxImageData(CuxMetaBlockParser& owner, const ParentLink& host, ImagePair pair,
                           PieceLayout stored)
    : owner_(owner), host_(host), pair_(pair), stored_(std::move(stored)) {
  // A thumbnail is a JPEG stream, which ends at its own marker: one whose length runs on beyond
  // the data is what the data holds of it, as other programs read and write it.
  if (pair_ != kJpegPair) return;
  const u64 end = owner_.Source().size;
  for (std::size_t i = 0; i < std::min(stored_.offsets.size(), stored_.byte_counts.size()); ++i) {
    u32& count = stored_.byte_counts[i];
    // Testing the offset first keeps the subtraction from wrapping. With 1000 bytes of data, a
    // piece of 200 bytes at 900 is cut to 100.
    if (stored_.offsets[i] >= end || count <= end - stored_.offsets[i]) continue;
    count = Narrow<u32>(end - stored_.offsets[i]);
    cut_short_ = true;
  }
}

TiffSource CuxImageData::PieceSource() const {
  if (!replacement_) return owner_.Source();
  return {replacement_.Get(), 0, SizeOf(*replacement_), owner_.Order()};
}

u64 CuxImageData::CheckedSize() const {
  const PieceLayout& pieces = Pieces();
  Require(pieces.offsets.size() == pieces.byte_counts.size(), ParseResultBadFormat);
  const TiffSource source = PieceSource();
  u64 size = 0;
  for (std::size_t i = 0; i < pieces.offsets.size(); ++i) {
    // An empty piece reads nothing, so its offset may point anywhere.
    if (IsHole(i) || pieces.byte_counts[i] == 0) continue;
    source.RequireInside({pieces.offsets[i], pieces.byte_counts[i]});
    size += pieces.byte_counts[i];
  }
  // Pieces that overlap could make a small file ask for any amount of room.
  Require(size <= source.size, ParseResultBadData);
  return size;
}

// Checks no range itself, so CheckedSize must have passed before. Pieces of 50, 50 and 10 bytes at
// 100, 150 and 400 give two visits: 100 bytes at 100 and 10 at 400.
template <class Visit>
void CuxImageData::ForEachRun(Visit&& visit) const {
  const PieceLayout& pieces = Pieces();
  const TiffSource source = PieceSource();
  Extent run;
  for (std::size_t i = 0; i < pieces.offsets.size(); ++i) {
    if (IsHole(i)) continue;
    if (pieces.offsets[i] != run.End()) {
      if (run.length != 0) visit(*source.stream, source.base + run.offset, run.length);
      run = {pieces.offsets[i], 0};
    }
    run.length += pieces.byte_counts[i];
  }
  if (run.length != 0) visit(*source.stream, source.base + run.offset, run.length);
}

Bytes CuxImageData::ReadAll() const {
  Bytes bytes(Narrow<u32>(CheckedSize()));
  u64 filled = 0;
  ForEachRun([&](CuxStream_i& stream, u64 position, u64 length) {
    ReadExactAt(stream, position, Slice(ByteSpan(bytes), filled, length));
    filled += length;
  });
  return bytes;
}

// Counts `index` through the joined runs, so holes take up no index. With runs of 100 bytes at 100
// and 10 bytes at 400, index 105 reads offset 405. Past the end it gives 0.
u8 CuxImageData::ByteAt(u64 index) const {
  u8 byte = 0;
  u64 start = 0;
  ForEachRun([&](CuxStream_i& stream, u64 position, u64 length) {
    if (index >= start && index - start < length) {
      byte = ReadIntAt<u8>(stream, position + index - start, kHostOrder);
    }
    start += length;
  });
  return byte;
}

PieceLayout CuxImageData::GetPieceLayout() const {
  if (pair_ == kJpegPair) return {{0}, {0}};
  PieceLayout layout = {stored_.offsets, Pieces().byte_counts};
  // Offsets are cut or filled up with zeros to match the new sizes: {100, 150} becomes {100, 150,
  // 0} for three strips.
  layout.offsets.resize(layout.byte_counts.size());
  return layout;
}

bool CuxImageData::IsJpegEdited() const {
  // A root made for a path into absent data has no pieces to copy, so only the root can write it.
  return jpeg_ && (Pieces().offsets.empty() || FlagsOf(*jpeg_).Any());
}

ChangeFlags CuxImageData::GetModifiedFlags() {
  ChangeFlags flags = flags_;
  if (jpeg_) flags |= FlagsOf(*jpeg_);
  return flags;
}

Ref<Status> CuxImageData::GetModificationStatus() {
  Ref<Status> status = NewStatus(Key::Image, flags_);
  if (jpeg_) AddStatusOf(*jpeg_, *status);
  return status;
}

void CuxImageData::SetModificationStatus(Status& status) {
  flags_ |= StatusFlags(status, Key::Image);
  if (jpeg_) ApplyStatus(*jpeg_, ChildStatus(status, 0));
}

u64 CuxImageData::GetSize() { return IsJpegEdited() ? WrittenSize32Of(*jpeg_) : CheckedSize(); }

void CuxImageData::SubstituteEntries(EntryList& entries) {
  if (!stand_ins_ || stand_ins_->offsets.Tag() != pair_.offsets) {
    stand_ins_ = std::make_unique<StandIns>(owner_, pair_);
  }
  // There must be as many zeros as WritePieces patches in later. A JPEG stream is one piece, even
  // while it has none stored.
  const std::vector<u32> zeros(jpeg_ ? 1 : Pieces().offsets.size());
  for (CuxIFDEntryNode* entry : {&stand_ins_->offsets, &stand_ins_->byte_counts}) {
    entry->AssignIntegers(TiffFieldType::Long, zeros);
    Substitute(entries, *entry);
  }
}

PieceLayout CuxImageData::CopyPieces(const TiffTarget& target) const {
  u32 offset = target.Offset();
  Require(std::in_range<u32>(offset + CheckedSize()), ParseResultTooLarge);
  PieceLayout layout = Pieces();
  for (std::size_t i = 0; i < layout.offsets.size(); ++i) {
    // Follows the order in which ForEachRun copies: from target offset 1000, two pieces of 50
    // bytes go to 1000 and 1050. A hole keeps its 0.
    if (!IsHole(i)) layout.offsets[i] = std::exchange(offset, offset + layout.byte_counts[i]);
  }
  ForEachRun([&](CuxStream_i& stream, u64 position, u64 length) {
    CopyRange(stream, position, length, target.stream);
  });
  return layout;
}

PieceLayout CuxImageData::WriteJpeg(const TiffTarget& target) const {
  const u32 offset = target.Offset();
  Check(jpeg_->WriteAt(&target.stream, target.base));
  return {{offset}, {target.Offset() - offset}};
}

void CuxImageData::WritePieces(const TiffTarget& target) {
  Require(described_, ParseResultBadData);
  Require(stand_ins_ != nullptr, ParseResultBadFormat);
  PieceLayout layout = IsJpegEdited() ? WriteJpeg(target) : CopyPieces(target);
  // Overwrites the zeros from SubstituteEntries, so the entries must already be written to this
  // target.
  stand_ins_->offsets.PatchWrittenValue(target, layout.offsets);
  stand_ins_->byte_counts.PatchWrittenValue(target, layout.byte_counts);
  written_offsets_.Add(std::move(layout.offsets));
}

void CuxImageData::WriteInPlace(const TiffTarget& target) {
  Require(described_, ParseResultBadData);
  if (!replacement_) {
    if (IsJpegEdited()) Check(jpeg_->WriteInPlace(&target.stream));
    return;
  }
  ByteReader data(BytesOf(*replacement_), kHostOrder);
  // The replacement is read front to back and dealt out by the old sizes, which relies on
  // FitsStoredPieces having found them equal to the new ones.
  for (std::size_t i = 0; i < stored_.offsets.size(); ++i) {
    WriteExactAt(target.stream, target.base + stored_.offsets[i],
                 data.Take(stored_.byte_counts[i]));
  }
}

void CuxImageData::DropWriteRecords(Drop how) {
  written_offsets_.Forget(how);
  if (jpeg_) Ignore(jpeg_->DropWriteRecords(how));
  if (stand_ins_) {
    stand_ins_->offsets.DropWriteRecords(how);
    stand_ins_->byte_counts.DropWriteRecords(how);
  }
}

}  // namespace cux::tiff
