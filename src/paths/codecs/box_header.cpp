/*
 * Reads and writes box headers, big-endian, and fills gaps with free boxes. Reading replaces the
 * two special values of the size field by a real size, and writing chooses between the short and
 * the long form.
 */
#include "paths/codecs/box_header.h"

#include <algorithm>

#include "runtime/io/stream_io.h"

namespace cux {
namespace {

// Values of the 32-bit size field that are no sizes.
constexpr u32 kSizeToEnd = 0;
constexpr u32 kSizeFollows = 1;

constexpr u32 kTypeOffset = 4;

}  // namespace

std::optional<BoxHeader> ReadBoxHeader(CuxStream_i& stream, u64 position) {
  // Room for the longest case, 16 bytes of header and 16 of extended type. The stream may give
  // fewer, hence the checks of Left.
  std::array<u8, kLongBoxHeader + sizeof(ExtendedBoxType)> buffer;
  ByteReader reader(ReadSomeAt(stream, position, buffer), kBigEndian);
  if (reader.Left() < kShortBoxHeader) return std::nullopt;

  BoxHeader header;
  header.position = position;
  header.size = reader.U32();
  header.type = reader.U32();
  if (header.size == kSizeFollows) {
    if (reader.Left() < sizeof(u64)) return std::nullopt;
    header.size = reader.U64();
    header.length = kLongBoxHeader;
  } else if (header.size == kSizeToEnd) {
    header.size = std::max(SizeOf(stream), position) - position;
    header.open_ended = true;
  }
  if (header.type == kUuidBoxType && reader.Left() >= sizeof(ExtendedBoxType)) {
    header.extended_type = ExtendedBoxType{};
    std::ranges::copy(reader.Take(sizeof(ExtendedBoxType)), header.extended_type->begin());
  }
  return header;
}

void WriteBoxHeader(CuxStream_i& target, u32 type, u64 payload_size, u32 minimum_length) {
  const u32 length = BoxHeaderLength(payload_size, minimum_length);
  const u64 size = payload_size + length;
  // The header's length decides, not the size: a small box with a minimum length of 16 still gets
  // the size field 1.
  const u32 size_field = length == kLongBoxHeader ? kSizeFollows : static_cast<u32>(size);

  std::array<u8, kLongBoxHeader> bytes;
  StoreInt<u32>(bytes, 0, size_field, kBigEndian);
  StoreInt<u32>(bytes, kTypeOffset, type, kBigEndian);
  StoreInt<u64>(bytes, kShortBoxHeader, size, kBigEndian);
  // A short header drops the 64-bit size, which was stored behind its 8 bytes.
  WriteExact(target, ByteView(bytes).first(length));
}

void WriteFreeBox(CuxStream_i& target, u64 size) {
  if (size >= kShortBoxHeader) {
    const u32 length = BoxHeaderLength(size - kShortBoxHeader);
    size -= length;
    // Passing the length keeps the long form. For 4294967296 bytes it is 16, which leaves a
    // payload of 4294967280; that alone would get a header of 8, and the box would end 8 bytes
    // early.
    WriteBoxHeader(target, kFreeBoxType, size, length);
  }
  WriteZeros(target, size);
}

}  // namespace cux
