#include "jpeg/root/image_writer.h"

namespace cux::jpeg {

ImageWriter::ImageWriter(SegmentList& segments, const MpImages& images, CuxStream_i* source,
                         Extent body)
    : segments_(segments),
      images_(images),
      source_(source),
      body_(body),
      old_primary_end_(images.FirstOffset().value_or(body.length)),
      done_(segments.TailOffset()) {
  // The last segment of a file that was cut short cannot be written whole.
  Require(done_ <= old_primary_end_, ParseResultBadData);
}

u64 ImageWriter::Size() const {
  u64 size = body_.length - segments_.TailOffset() - images_.StoredTotal();
  segments_.ForEachWritten([&](const Segment& segment) { size += segment.node->GetSize(); });
  return size + images_.GetMpfImagesTotalSize();
}

void ImageWriter::Write(CuxStream_i& store) {
  const std::vector<WrittenIndex> indexes = WriteSegments(store);
  CarryUpTo(old_primary_end_, store);
  primary_end_ = PositionOf(store);
  WriteImages(store);
  CarryUpTo(body_.length, store);

  for (const WrittenIndex& index : indexes) {
    const bool lists_images = &index == &indexes.front() && index.segment->kind == kMpfKind;
    RewriteMpfEntries(index, lists_images, store);
  }
}

std::vector<ImageWriter::WrittenIndex> ImageWriter::WriteSegments(CuxStream_i& store) {
  std::vector<WrittenIndex> indexes;
  segments_.ForEachWritten([&](const Segment& segment) {
    const u64 payload_offset = PositionOf(store) + kSegmentHeaderSize;
    segment.node->WriteAt(store);
    if (segment.IsSignedAs(SegmentSubtype::Mpf)) {
      indexes.push_back({&segment, {payload_offset, PositionOf(store) - payload_offset}});
    }
  });
  return indexes;
}

void ImageWriter::WriteImages(CuxStream_i& store) {
  for (const MpImage& image : images_.All()) {
    if (image.origin) {
      CarryUpTo(image.origin->offset, store);
      done_ = image.origin->End();
    } else if (images_.LastEnd() > done_) {
      // An added image goes behind those of the index, as its entry does.
      CarryUpTo(*images_.LastEnd(), store);
    }
    if (image.flags.removed) continue;
    written_images_[image.type] = {PositionOf(store), image.bytes.Size()};
    image.bytes.WriteTo(store);
  }
}

void ImageWriter::CarryUpTo(u64 end, CuxStream_i& store) {
  moves_.push_back({done_, PositionOf(store)});
  if (end > done_) CopyRange(*source_, body_.offset + done_, end - done_, store);
  done_ = end;
}

/// What lies in front of all runs is part of a scan that was loaded, and moves with the first.
u64 ImageWriter::Moved(u64 offset) const {
  Move nearest = moves_.front();
  for (const Move& move : moves_) {
    if (move.from <= offset) nearest = move;
  }
  return offset - nearest.from + nearest.to;
}

void ImageWriter::RewriteMpfEntries(const WrittenIndex& index, bool lists_images,
                                    CuxStream_i& store) const {
  const MpTable table(store, index.payload);
  const u64 origin = index.payload.offset + MpTable::OriginOffset();
  const u64 old_origin = index.segment->payload.offset + MpTable::OriginOffset();
  const bool is_from_source = index.segment->payload.offset != 0;
  // Where the distances of a broken index would leave their field, they stay as they are.
  const auto fits = [](u64 value) { return std::in_range<u32>(value); };

  for (std::size_t i = 0; i < table.Entries().size(); ++i) {
    const MpTable::Entry& entry = table.Entries()[i];
    const auto image = lists_images ? written_images_.find(entry.type) : written_images_.end();
    if (image != written_images_.end()) {
      table.PatchOffset(i, image->second.offset - origin);
      table.PatchSize(i, image->second.length);
    } else if (entry.offset != 0) {
      const u64 offset = Moved(old_origin + entry.offset) - origin;
      if (is_from_source && fits(offset)) table.PatchOffset(i, offset);
    } else if (lists_images) {
      // Offset 0 stands for the image that holds the index, whatever its type.
      table.PatchSize(i, primary_end_);
    } else if (i == 0) {
      const u64 size = entry.size + primary_end_ - old_primary_end_;
      if (fits(size)) table.PatchSize(i, size);
    }
  }
}

}  // namespace cux::jpeg
