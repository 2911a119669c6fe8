#include "trailer/optional_data/framing.h"

#include "runtime/io/byte_order.h"

namespace cux::trailer {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMarker = "ZELNO OPTIONAL DATA\0"sv;
constexpr std::string_view kRecordMarker = "\xFF\xFF\0"sv;
constexpr u32 kFooterZeros = 36;

bool TakeMarker(ByteReader& reader, std::string_view marker) {
  return AsChars(reader.Take(marker.size())) == marker;
}

}  // namespace

std::optional<Header> Header::Decode(ByteView bytes) {
  ByteReader reader(bytes, kBigEndian);
  if (!TakeMarker(reader, kMarker)) return std::nullopt;
  return Header{reader.U32(), reader.U32()};
}

Bytes Header::Encode() const {
  Bytes bytes;
  ByteWriter(bytes, kBigEndian).Append(AsBytes(kMarker)).U32(kept).U32(area_length);
  return bytes;
}

std::optional<RecordHeader> RecordHeader::Decode(ByteView bytes) {
  ByteReader reader(bytes, kBigEndian);
  if (!TakeMarker(reader, kRecordMarker)) return std::nullopt;
  return RecordHeader{reader.U8(), reader.U32()};
}

Bytes RecordHeader::Encode() const {
  Bytes bytes;
  ByteWriter(bytes, kBigEndian).Append(AsBytes(kRecordMarker)).U8(id).U32(length);
  return bytes;
}

std::optional<Footer> Footer::Decode(ByteView bytes) {
  ByteReader reader(bytes, kBigEndian);
  if (!TakeMarker(reader, kMarker)) return std::nullopt;
  const u32 area_length = reader.U32();
  if (!IsAllZero(reader.Take(kFooterZeros))) return std::nullopt;
  return Footer{area_length, LoadInt<u32>(reader.Rest(), 0, kLittleEndian)};
}

Bytes Footer::Encode() const {
  Bytes bytes;
  ByteWriter(bytes, kBigEndian).Append(AsBytes(kMarker)).U32(area_length).Zeros(kFooterZeros);
  ByteWriter(bytes, kLittleEndian).U32(tail);
  return bytes;
}

}  // namespace cux::trailer
