/*
 * Checks the indexes of an address and fetches the bytes that they pick, for boxes that answer
 * with raw bytes.
 */
#include "movie/tree/address.h"

#include "paths/model/selection.h"
#include "runtime/value/values.h"

namespace cux::movie {

bool Address::CheckIndexes(u64 size) const { return !PicksBytes() || AllBelow(indexes, size); }

// With the cursor at 3 this is element 2.
BlockInfo_i* PreviousElement(CuxPathBlockList_i& path) {
  const u64 cursor = path.GetCurrentIndex();
  return cursor == 0 ? nullptr : path.GetAt(cursor - 1);
}

Result GetBytesAt(ByteView bytes, const Address& address, VariantType whole, CuxVariant_i& out) {
  if (!address.PicksBytes()) {
    DecodeArray(whole, bytes, kBigEndian, out);
    return ResultOk;
  }
  if (!address.CheckIndexes(bytes.size())) return ParseResultOutOfRange;
  if (address.indexes.size() == 1) return out.SetByte(bytes[address.indexes.front()]);

  Bytes picked;
  picked.reserve(address.indexes.size());
  // Keeps the order of the indexes and repeats duplicates: 2, 0, 2 picks three bytes.
  for (const u32 index : address.indexes) picked.push_back(bytes[index]);
  DecodeArray(VariantType::Byte, picked, kBigEndian, out);
  return ResultOk;
}

}  // namespace cux::movie
