#include "tiff/writing/directory_block.h"

#include <algorithm>

namespace cux::tiff {
namespace {

/// Whether readers know the type of the entry's record.
bool HasKnownType(const CuxIFDEntryNode* entry) {
  const TiffFieldType type = entry->Type();
  return (type >= TiffFieldType::Byte && type <= TiffFieldType::Ifd) || type == TiffFieldType::Utf8;
}

}  // namespace

u64 DirectoryBlock::Write(const TiffTarget& target) const {
  const u32 padding = EvenPadding(position_);
  const u64 size = DirectorySize(entries_.size());
  const u32 end = Narrow<u32>(u64{position_} + padding + size);

  // Some readers take a directory whose first record has a type they do not know for damaged
  // as a whole. So the first record of a known type comes first, out of the order of the tags.
  Bytes bytes;
  bytes.reserve(padding + size);
  ByteWriter(bytes, target.order).Zeros(padding).U16(Narrow<u16>(entries_.size()));
  const auto write = [&](CuxIFDEntryNode* entry) {
    entry->WriteRecord(bytes, position_ + static_cast<u32>(bytes.size()), target.order);
  };
  const auto first = std::ranges::find_if(entries_, HasKnownType);
  if (first != entries_.end()) write(*first);
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry != first) write(*entry);
  }
  ByteWriter(bytes, target.order).U32(0);
  WriteExact(target.stream, bytes);
  return target.base + end - kLinkSize;
}

}  // namespace cux::tiff
