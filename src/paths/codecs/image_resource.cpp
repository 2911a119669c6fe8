#include "paths/codecs/image_resource.h"

namespace cux {
namespace {

/// The length byte and the name together have an even size.
u32 NamePadding(const Bytes& name) { return name.size() % 2 == 0 ? 1 : 0; }

}  // namespace

ImageResourceHeader ImageResourceHeader::Read(ByteReader& reader) {
  ImageResourceHeader header;
  header.signature = reader.U32();
  header.id = reader.U16();
  const ByteView name = reader.Take(reader.U8());
  header.name.assign(name.begin(), name.end());
  reader.Skip(NamePadding(header.name));
  header.data_size = reader.U32();
  return header;
}

std::optional<ImageResourceHeader> ImageResourceHeader::Peek(ByteView bytes) {
  constexpr std::size_t kNameLengthOffset = 6;
  if (bytes.size() < kMinSize) return std::nullopt;
  // The shortest header already has room for one byte of the name.
  if (bytes.size() < kMinSize + bytes[kNameLengthOffset] / 2U * 2U) return std::nullopt;
  ByteReader reader(bytes, kBigEndian);
  return Read(reader);
}

void ImageResourceHeader::AppendTo(Bytes& out) const {
  ByteWriter writer(out, kBigEndian);
  writer.U32(signature).U16(id);
  writer.U8(Narrow<u8>(name.size())).Append(name).Zeros(NamePadding(name));
  writer.U32(data_size);
}

u32 ImageResourceHeader::Size() const {
  // The smallest header has room for one character, in place of its pad byte.
  return kMinSize - 1 + static_cast<u32>(name.size()) + NamePadding(name);
}

}  // namespace cux
