#pragma once

#include "runtime/types.h"

// The tag of a record in a property heap also says where its value lies and what type it has.

namespace cux::zrw {

constexpr u16 kUserCommentTag = 0x0805;
constexpr u16 kModelNameTag = 0x080A;
constexpr u16 kAnsiTextTag = 0x0810;

constexpr u16 kStorageMask = 0xC000;
constexpr u16 kStoredInEntry = 0x4000;
constexpr u16 kDataTypeMask = 0x3800;

/// Bits 15 and 14: 00 in the heap, 01 in the directory entry; the others mean nothing.
constexpr bool HasKnownStorage(u16 tag) { return (tag & kStorageMask) <= kStoredInEntry; }
constexpr bool IsStoredInEntry(u16 tag) { return tag >= kStoredInEntry; }

/// Bits 13 to 11. The two types without a name have no value form.
enum class DataType : u16 {
  Bytes = 0x0000,
  Text = 0x0800,
  Shorts = 0x1000,
  Longs = 0x1800,
  Heap = 0x2800,
  OtherHeap = 0x3000,
};

constexpr DataType DataTypeOf(u16 tag) { return static_cast<DataType>(tag & kDataTypeMask); }

constexpr bool IsSubHeap(u16 tag) {
  const DataType type = DataTypeOf(tag);
  return !IsStoredInEntry(tag) && (type == DataType::Heap || type == DataType::OtherHeap);
}

}  // namespace cux::zrw
