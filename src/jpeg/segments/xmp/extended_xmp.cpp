/*
 * Converts between extended XMP as one run of bytes and the chunk payloads that carry it, and
 * reads or edits the property by which the standard packet names those chunks. AppendChunks writes
 * the header that ExtendedChunkHeader::Parse reads back, and JoinChunks uses the offsets in it to
 * rebuild the bytes. PlainlyAnnounces searches raw text, while the functions that take a Block
 * work on a parsed packet.
 */
#include "jpeg/segments/xmp/extended_xmp.h"

#include "paths/parsers/child_requests.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr char16_t kAnnouncementPath[] = u"/xmpNote:HasExtendedXMP";
constexpr std::string_view kAnnouncementName = ":HasExtendedXMP";

}  // namespace

ExtendedChunkHeader ExtendedChunkHeader::Parse(ByteView payload) {
  ByteReader reader(payload, kBigEndian);
  reader.Skip(kExtendedXmpSignature.size());
  // Braced initializers run from left to right, so the reads follow the order in the payload:
  // GUID, full length, offset.
  return {std::string(UpToNul(reader.Take(kXmpGuidSize))), reader.U32(), reader.U32()};
}

bool PlainlyAnnounces(ByteView packet, std::string_view guid) {
  const std::string_view text = AsChars(packet);
  const std::size_t name = text.find(kAnnouncementName);
  if (name == std::string_view::npos) return false;
  // The value of an attribute or the content of an element.
  const std::size_t value = text.find_first_not_of("=\"'>", name + kAnnouncementName.size());
  if (value == std::string_view::npos) return false;
  // A value without a closing delimiter needs no check: the count is then huge, and substr stops
  // at the end of the text.
  return text.substr(value, text.find_first_of("\"'<", value) - value) == guid;
}

std::optional<Bytes> JoinChunks(std::span<SegmentPayload> chunks) {
  if (chunks.empty()) return std::nullopt;
  std::vector<std::pair<ExtendedChunkHeader, ByteView>> pieces;
  pieces.reserve(chunks.size());
  for (SegmentPayload& chunk : chunks) {
    const ByteView payload = chunk.Load();
    pieces.emplace_back(ExtendedChunkHeader::Parse(payload),
                        payload.subspan(ExtendedChunkHeader::kSize));
  }
  std::ranges::sort(pieces, {}, [](const auto& piece) { return piece.first.offset; });
  // Each piece must begin where the one before ended, and the last end at the full length.
  const u32 full_length = pieces.front().first.full_length;
  // Offsets 0 and 65400 with 65400 and 34600 bytes join to a full length of 100000. A second chunk
  // at offset 0 fails, because end is 65400 by then.
  u64 end = 0;
  for (const auto& [header, data] : pieces) {
    if (header.full_length != full_length || header.offset != end) return std::nullopt;
    end += data.size();
  }
  if (end != full_length) return std::nullopt;
  Bytes joined;
  joined.reserve(end);
  for (const auto& piece : pieces) ByteWriter(joined, kBigEndian).Append(piece.second);
  return joined;
}

void AppendChunks(ByteView data, std::string_view guid, std::vector<Bytes>& payloads) {
  const u32 full_length = Narrow<u32>(data.size());
  for (ByteReader reader(data, kBigEndian); reader.Left() != 0;) {
    ByteWriter writer(payloads.emplace_back(), kBigEndian);
    writer.Append(AsBytes(kExtendedXmpSignature)).Append(AsBytes(guid));
    // The position is read before Take moves it, so it is the offset at which this chunk's data
    // starts.
    writer.U32(full_length).U32(Narrow<u32>(reader.Position()));
    writer.Append(reader.Take(std::min<u64>(reader.Left(), kXmpSegmentLimit)));
  }
}

std::optional<std::string> ReadAnnouncedGuid(Block& packet) {
  if (!ExistsIn(packet, kAnnouncementPath)) return std::nullopt;
  const Ref<CuxVariant_i> value = ValueOfPath(packet, kAnnouncementPath);
  // An empty string says that the property is there but is not a single text; nullopt says that it
  // is absent.
  if (!ShapeOf(*value).IsScalar(VariantType::Text)) return std::string();
  return ToAnsiText(TextsOf(*value).front());
}

void SetAnnouncedGuid(Block& packet, std::string_view guid) {
  const Ref<CuxVariant_i> value = NewVariant();
  Check(value->SetText(FromAnsiText(guid).c_str()));
  Check(packet.SetValue(kAnnouncementPath, value.Get()));
}

void RemoveAnnouncedGuid(Block& packet) {
  if (ExistsIn(packet, kAnnouncementPath)) Check(packet.Remove(kAnnouncementPath));
}

}  // namespace cux::jpeg
