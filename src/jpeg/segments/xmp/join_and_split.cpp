/*
 * Turns the stored segments into one editable packet and an edited packet back into segments.
 * JoinSegments parses the standard segment and lets JoinExtension merge the chunks into it;
 * SplitPacket writes the packet whole or, from kXmpSegmentLimit on, as a standard packet and
 * chunks named by the MD5 of the extension. Chunks that cannot be merged are counted in
 * opaque_chunks_, stay at the end of segments_ and are carried through a split unchanged.
 */
#include "cux/class_ids.h"
#include "jpeg/segments/xmp/md5.h"
#include "jpeg/segments/xmp/xmp_segment_parser.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/parsers/child_requests.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

/// Holds the place of the GUID, so that the standard packet is measured at its final size.
constexpr std::string_view kPlaceholderGuid = "123456789-123456789-123456789-12";
static_assert(kPlaceholderGuid.size() == kXmpGuidSize);

Ref<CuxBaseXMPBlockParsePrivate_i> AsXmp(Block& packet) {
  return Query<CuxBaseXMPBlockParsePrivate_i>(packet);
}

Bytes StandardPayload(Block& packet) {
  Bytes payload;
  ByteWriter writer(payload, kBigEndian);
  writer.Append(AsBytes(kXmpSignature)).Append(BytesOf(*ObjectToStream(packet)));
  return payload;
}

/// Lack of memory says nothing about a packet.
Result UnlessOutOfMemory(Result result) {
  // Leaving through Fail keeps a passing shortage from being stored as standard_refusal_ or from
  // making the chunks opaque. Other failures go back to the caller, who decides what they mean.
  if (result == ParseResultOutOfMemory || result == ResultOutOfMemory) Fail(result);
  return result;
}

}  // namespace

Ref<Block> CuxJPEGAPP1XmpParser::NewPacket() {
  Ref<Block> packet = NewChild(ClassId::XMPParser);
  SetXmpPaddingUnit(*packet);
  return packet;
}

Result CuxJPEGAPP1XmpParser::OpenPacket(ByteView text, Ref<Block>& packet) {
  packet = NewPacket();
  return UnlessOutOfMemory(InitOnWhole(*packet, *NewMemoryStream(text)));
}

ByteView CuxJPEGAPP1XmpParser::StandardText() {
  return segments_.front().Load().subspan(kXmpSignature.size());
}

Result CuxJPEGAPP1XmpParser::OpenStandardPacket(Ref<Block>& packet) {
  // The toolkit prints each refusal, so what it refused once it is not given again.
  if (Failed(standard_refusal_)) return standard_refusal_;
  const Result opened = OpenPacket(StandardText(), packet);
  if (Failed(opened)) standard_refusal_ = opened;
  return opened;
}

Result CuxJPEGAPP1XmpParser::JoinSegments() {
  // With no segments this succeeds and leaves packet_ empty, so a caller must still test packet_.
  if (packet_ || segments_.empty()) return ResultOk;
  Ref<Block> packet;
  const Result opened = OpenStandardPacket(packet);
  if (Failed(opened)) return opened;
  // True means that the join itself altered the packet. Forgetting that keeps a mere read from
  // counting as a modification.
  if (JoinExtension(*packet)) Check(AsXmp(*packet)->ForgetChanges());
  packet_ = std::move(packet);
  return ResultOk;
}

bool CuxJPEGAPP1XmpParser::JoinExtension(Block& packet) {
  const std::optional<std::string> guid = ReadAnnouncedGuid(packet);
  const std::size_t all_chunks = segments_.size() - 1;
  if (guid && all_chunks == 0) {
    // An announcement of nothing that is here.
    RemoveAnnouncedGuid(packet);
    return true;
  }
  // Opaque chunks come last, so with four segments and one opaque chunk this covers segments 1 and
  // 2.
  const auto chunks = std::span(segments_).subspan(1, all_chunks - opaque_chunks_);
  const std::optional<Bytes> text =
      guid && guid == announced_guid_ ? JoinChunks(chunks) : std::nullopt;
  if (!text) {
    opaque_chunks_ = all_chunks;
    return false;
  }
  Ref<Block> extension;
  if (Failed(OpenPacket(*text, extension)) ||
      Failed(UnlessOutOfMemory(AsXmp(packet)->MergeExtended(AsXmp(*extension).Get())))) {
    opaque_chunks_ = all_chunks;
    return false;
  }
  SetAnnouncedGuid(packet, *guid);
  return true;
}

void CuxJPEGAPP1XmpParser::SplitPacket() {
  u32 size = 0;
  Check(AsXmp(*packet_)->GetSerializedSize(&size));
  std::vector<Bytes> payloads;
  if (size < kXmpSegmentLimit) {
    payloads.push_back(WholePayload());
  } else {
    payloads = SplitPayloads();
  }
  // Read after the payloads are built, because WholePayload may remove the announcement and
  // SplitPayloads sets a new one.
  std::optional<std::string> guid = ReadAnnouncedGuid(*packet_);
  for (SegmentPayload& chunk : std::span(segments_).last(opaque_chunks_)) {
    const ByteView payload = chunk.Load();
    payloads.emplace_back(payload.begin(), payload.end());
  }
  ReplacePayloads(segments_, std::move(payloads));
  announced_guid_ = std::move(guid);
  standard_refusal_ = ResultOk;
}

Bytes CuxJPEGAPP1XmpParser::WholePayload() {
  // Another reader may make sense of opaque chunks, so the way to them stays.
  const bool announces_opaque =
      opaque_chunks_ != 0 &&
      ReadAnnouncedGuid(*packet_) == ExtendedChunkHeader::Parse(segments_.back().Load()).guid;
  if (!announces_opaque) RemoveAnnouncedGuid(*packet_);
  // SplitPacket found the content itself below the limit, so it is reserved room that reaches it
  // here. The minimum length drops to 65399.
  if (WrittenSizeOf(*packet_) >= kXmpSegmentLimit) {
    Check(packet_->SetMinimumLength(kXmpSegmentLimit - 1));
  }
  return StandardPayload(*packet_);
}

std::vector<Bytes> CuxJPEGAPP1XmpParser::SplitPayloads() {
  Ref<Block> standard;
  // The move takes content out of the standard packet, so it works on a reparsed copy and packet_
  // stays complete.
  Check(OpenPacket(BytesOf(*ObjectToStream(*packet_)), standard));
  SetAnnouncedGuid(*standard, kPlaceholderGuid);
  const Ref<Block> extension = NewPacket();
  Check(AsXmp(*standard)->MoveToExtended(AsXmp(*extension).Get(), kXmpSegmentLimit));

  // Zeros fill the extension up to its reserved size; the GUID does not cover them.
  const Ref<CuxMemoryStream_i> text = NewMemoryStream();
  Check(AsXmp(*extension)->ExportPacket(text.Get()));
  // The 16 bytes of the digest give 32 hex digits, which is kXmpGuidSize.
  const std::string guid = HexText(Md5(BytesOf(*text)));
  ResizeTo(*text, std::max(SizeOf(*text), WrittenSizeOf(*extension)));

  SetAnnouncedGuid(*standard, guid);
  SetAnnouncedGuid(*packet_, guid);
  std::vector<Bytes> payloads;
  payloads.push_back(StandardPayload(*standard));
  AppendChunks(BytesOf(*text), guid, payloads);
  return payloads;
}

}  // namespace cux::jpeg
