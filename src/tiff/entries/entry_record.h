#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "paths/changes/placement.h"
#include "runtime/pod_array.h"
#include "runtime/value/values.h"

// The on-disk form of a directory: a 16-bit count, 12-byte records and a 32-bit link.

namespace cux::tiff {

constexpr u32 kCountSize = 2;
constexpr u32 kRecordSize = 12;
constexpr u32 kLinkSize = 4;

/// Where the fields of a record begin.
constexpr u32 kTypeAt = 2;
constexpr u32 kCountAt = 4;
constexpr u32 kFieldAt = 8;
/// A value of up to this size lies in the record's field, a larger one at the offset found there.
constexpr u32 kFieldSize = 4;

/// The answer when an entry that the library needs has another type: that of a variant's getter.
constexpr Result kWrongFieldType = ResultNullArgument;

constexpr u64 DirectorySize(u64 records) { return kCountSize + kRecordSize * records + kLinkSize; }
/// The zero bytes that bring `offset` to the even offset at which a directory or value must start.
constexpr u32 EvenPadding(u64 offset) { return static_cast<u32>(offset % 2); }
constexpr u64 AlignEven(u64 offset) { return offset + EvenPadding(offset); }

/// The field types with a rule of their own. 1 to 12 are also the numbers of VariantType.
enum class TiffFieldType : u16 {
  None = 0,
  Byte = 1,
  Ascii = 2,
  Short = 3,
  Long = 4,
  Undefined = 7,
  SLong = 9,
  Double = 12,
  Ifd = 13,
  Utf8 = 129,  ///< Exif 3.0. It is carried through a save but cannot be read.
};

/// The variant type of a field's elements; Empty when the type cannot be read.
constexpr VariantType VariantTypeOf(TiffFieldType type) {
  return type <= TiffFieldType::Double ? static_cast<VariantType>(type) : VariantType::Empty;
}

/// The bytes that `count` elements take; 0 for an unknown type.
inline u64 FieldByteSize(TiffFieldType type, u32 count) {
  return type == TiffFieldType::Utf8 ? count : u64{count} * ElementSize(VariantTypeOf(type));
}

/// One record as the file holds it.
struct IFDEntryRecord {
  u16 tag = 0;
  TiffFieldType type = TiffFieldType::None;
  u32 count = 0;
  std::array<u8, kFieldSize> field = {};
  u32 position = 0;  ///< From the base. 0 for an entry that the file does not hold.
  ByteOrder order = kLittleEndian;

  u64 ValueSize() const { return FieldByteSize(type, count); }
  bool IsInline() const { return ValueSize() <= kFieldSize; }
  u32 FieldAsOffset() const { return LoadInt<u32>(field, 0, order); }
  Extent Value() const {
    return {IsInline() ? u64{position} + kFieldAt : FieldAsOffset(), ValueSize()};
  }
};

/// Fills in the record of the 12 `bytes` at `position`, which takes half the time of returning one.
/// Every read of a directory asks it of each record, so the bytes are checked once for all fields.
inline void DecodeRecord(ByteView bytes, u32 position, ByteOrder order, IFDEntryRecord& record) {
  const u8* const at = Slice(bytes, 0, kRecordSize).data();
  u16 tag = 0;
  u16 type = 0;
  u32 count = 0;
  std::memcpy(&tag, at, sizeof(tag));
  std::memcpy(&type, at + kTypeAt, sizeof(type));
  std::memcpy(&count, at + kCountAt, sizeof(count));
  record.tag = Reordered(tag, order);
  record.type = static_cast<TiffFieldType>(Reordered(type, order));
  record.count = Reordered(count, order);
  std::memcpy(record.field.data(), at + kFieldAt, kFieldSize);
  record.position = position;
  record.order = order;
}

/// Fills in the `count` records of `bytes`, which follow one another from `position` on, each into
/// `record_at(i)`. With the byte order known to the compiler, which spares a test for each field.
/// Every position must fit an offset.
template <class RecordAt>
void DecodeRecords(ByteView bytes, u64 position, u32 count, ByteOrder order, RecordAt&& record_at) {
  const auto decode = [&]<ByteOrder kOrder>() {
    for (u32 i = 0; i < count; ++i) {
      DecodeRecord(bytes.subspan(u64{i} * kRecordSize, kRecordSize),
                   static_cast<u32>(position + u64{i} * kRecordSize), kOrder, record_at(i));
    }
  };
  if (order == kLittleEndian) {
    decode.template operator()<kLittleEndian>();
  } else {
    decode.template operator()<kBigEndian>();
  }
}

/// How deep directories, or JPEG streams, may lie inside one another.
constexpr u32 kMaxTiffNesting = 8;

/// The stream positions at which the directories that one lies in start, the outermost first: as
/// many as may nest, and one that is being read below them.
using DirectoryStarts = uxContainer::pod_array<u64, kMaxTiffNesting + 2>;

/// The TIFF structure that a directory is read from.
struct TiffSource {
  static constexpr u64 kWholeStream = std::numeric_limits<u64>::max();

  CuxStream_i* stream;
  u64 base;  ///< The stream position of the TIFF header.
  u64 size;  ///< How far the structure reaches from the base.
  ByteOrder order;

  void RequireInside(Extent extent) const {
    Require(Fits(extent.offset, extent.length, size), ParseResultBadData);
  }
};

/// The TIFF structure that is being written.
struct TiffTarget {
  CuxStream_i& stream;
  u64 base;
  ByteOrder order;

  /// The stream's position from the base. Fails beyond what a TIFF offset can hold.
  u32 Offset() const { return Narrow<u32>(PositionOf(stream) - base); }
  void Patch(u64 offset, ByteView bytes) const { PatchAt(stream, base + offset, bytes); }
  void PatchU32(u64 offset, u32 value) const { Patch(offset, ToBytes(value, order)); }
};

}  // namespace cux::tiff
