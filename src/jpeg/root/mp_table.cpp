/*
 * Reads the TIFF structure in an MPF payload just far enough to learn the image count and the MP
 * entries, and can later overwrite an entry's size or offset in the stream. The constructor does
 * all the reading, and the patches rely on the origin, byte order and record position it found.
 * Offsets inside the structure count from the origin behind the signature, not from the start of
 * the payload.
 */
#include "jpeg/root/mp_table.h"

#include "jpeg/mpf/record_layout.h"
#include "jpeg/segments/segment_types.h"
#include "paths/vocabulary/keys.h"
#include "tiff/entries/entry_record.h"
#include "tiff/tiff_header.h"

namespace cux::jpeg {
namespace {

constexpr u16 kNumberOfImagesTag = 0xB001;

/// Records that lie over the header or the directory are not records: patching them as such would
/// change what those mean.
bool LiesOverStructure(Extent entries, Extent directory) {
  // Ends are exclusive, so records that start right where the 8-byte header ends do not overlap
  // it.
  const auto overlaps = [&](Extent other) {
    return entries.offset < other.End() && other.offset < entries.End();
  };
  return overlaps({0, tiff::TiffHeader::kSize}) || overlaps(directory);
}

}  // namespace

u64 MpTable::OriginOffset() { return kMpfSignature.size(); }

MpTable::MpTable(CuxStream_i& stream, Extent payload)
    : stream_(stream), origin_(payload.offset + OriginOffset()) {
  const CuxStreamPositionGuard position(stream);
  // The maximum keeps the subtraction from wrapping round: a payload shorter than the signature
  // gives an empty buffer.
  Bytes buffer(std::max(payload.length, OriginOffset()) - OriginOffset());
  const ByteView structure = ReadSomeAt(stream, origin_, buffer);
  if (const std::optional<tiff::TiffHeader> header = tiff::TiffHeader::Decode(structure)) {
    order_ = header->order;
    ReadDirectory(structure, header->ifd0_offset);
  }
}

void MpTable::ReadDirectory(ByteView structure, u32 directory) {
  if (!Fits(directory, tiff::kCountSize, structure.size())) return;
  ByteReader reader(structure.subspan(directory), order_);
  const u16 records = reader.U16();
  const Extent directory_bytes = {directory, tiff::DirectorySize(records)};
  // Stops at the stated number of records or when no whole record is left, so a directory that is
  // cut short still yields its complete records.
  for (u16 left = records; left > 0 && reader.Left() >= tiff::kRecordSize; --left) {
    const u16 tag = reader.U16();
    const VariantType type{reader.U16()};
    const u32 count = reader.U32();
    const u32 value = reader.U32();
    if (tag == kNumberOfImagesTag && type == VariantType::Long && count == 1) {
      number_of_images_ = value;
    }
    // The count is the length of the records in bytes and the value is their offset. Once one such
    // tag has given entries, later ones are ignored.
    if (tag == Key::MpEntry && entries_.empty() &&
        !LiesOverStructure({value, count}, directory_bytes)) {
      ReadEntries(structure, value, count);
    }
  }
}

void MpTable::ReadEntries(ByteView structure, u64 offset, u64 length) {
  entries_offset_ = offset;
  // Offset and length came from 32-bit fields, so their 64-bit sum cannot overflow. A partial
  // record at the end is left out: 40 bytes hold two records of 16.
  for (u64 at = offset; Fits(at, kMpRecordSize, std::min<u64>(offset + length, structure.size()));
       at += kMpRecordSize) {
    entries_.push_back({MpTypeOf(LoadInt<u32>(structure, at + kMpAttributeAt, order_)),
                        LoadInt<u32>(structure, at + kMpSizeAt, order_),
                        LoadInt<u32>(structure, at + kMpOffsetAt, order_)});
  }
}

void MpTable::PatchSize(std::size_t entry, u64 size) const {
  PatchMpEntryField(entry, kMpSizeAt, size);
}

void MpTable::PatchOffset(std::size_t entry, u64 offset) const {
  PatchMpEntryField(entry, kMpOffsetAt, offset);
}

// The entry must be an index into Entries(), as it is scaled straight to a stream position. Only
// the stream changes; Entries() goes on giving the value that was read.
void MpTable::PatchMpEntryField(std::size_t entry, u32 field_offset, u64 value) const {
  PatchAt(stream_, origin_ + entries_offset_ + entry * kMpRecordSize + field_offset,
          ToBytes(Narrow<u32>(value), order_));
}

}  // namespace cux::jpeg
