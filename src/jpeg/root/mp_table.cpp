#include "jpeg/root/mp_table.h"

#include "jpeg/segments/segment_types.h"
#include "paths/vocabulary/keys.h"

namespace cux::jpeg {
namespace {

constexpr u32 kTiffHeaderSize = 8;
constexpr u32 kFirstDirectoryField = 4;
constexpr u32 kRecordSize = 12;
constexpr u16 kNumberOfImagesTag = 0xB001;

constexpr u32 kEntrySize = 16;
constexpr u32 kSizeField = 4;
constexpr u32 kOffsetField = 8;

}  // namespace

u64 MpTable::OriginOffset() { return kMpfSignature.size(); }

MpTable::MpTable(CuxStream_i& stream, Extent payload)
    : stream_(stream), origin_(payload.offset + OriginOffset()) {
  if (payload.length < OriginOffset() + kTiffHeaderSize) return;
  const CuxStreamPositionGuard position(stream);
  Bytes buffer(payload.length - OriginOffset());
  const ByteView header = ReadSomeAt(stream, origin_, buffer);
  if (header.size() < kTiffHeaderSize) return;

  const bool is_big_endian = AsChars(header).starts_with("MM");
  if (!is_big_endian && !AsChars(header).starts_with("II")) return;
  order_ = is_big_endian ? kBigEndian : kLittleEndian;
  ReadDirectory(header);
}

void MpTable::ReadDirectory(ByteView header) {
  const u32 directory = LoadInt<u32>(header, kFirstDirectoryField, order_);
  if (!Fits(directory, sizeof(u16), header.size())) return;
  ByteReader reader(header.subspan(directory), order_);
  for (u16 left = reader.U16(); left > 0 && reader.Left() >= kRecordSize; --left) {
    const u16 tag = reader.U16();
    const VariantType type{reader.U16()};
    const u32 count = reader.U32();
    const u32 value = reader.U32();
    if (tag == kNumberOfImagesTag && type == VariantType::Long && count == 1) {
      number_of_images_ = value;
    }
    if (tag == Key::MpEntry && entries_.empty()) ReadEntries(header, value, count);
  }
}

void MpTable::ReadEntries(ByteView header, u64 offset, u64 length) {
  entries_offset_ = offset;
  for (u64 at = offset; Fits(at, kEntrySize, std::min<u64>(offset + length, header.size()));
       at += kEntrySize) {
    entries_.push_back({MpTypeOf(LoadInt<u32>(header, at, order_)),
                        LoadInt<u32>(header, at + kSizeField, order_),
                        LoadInt<u32>(header, at + kOffsetField, order_)});
  }
}

void MpTable::PatchSize(std::size_t entry, u64 size) const {
  PatchMpEntryField(entry, kSizeField, size);
}

void MpTable::PatchOffset(std::size_t entry, u64 offset) const {
  PatchMpEntryField(entry, kOffsetField, offset);
}

void MpTable::PatchMpEntryField(std::size_t entry, u32 field_offset, u64 value) const {
  PatchAt(stream_, origin_ + entries_offset_ + entry * kEntrySize + field_offset,
          ToBytes(Narrow<u32>(value), order_));
}

}  // namespace cux::jpeg
