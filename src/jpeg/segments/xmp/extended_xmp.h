#pragma once

#include <span>
#include <string>

#include "jpeg/segments/segment_payload.h"

// XMP that outgrows one segment. The standard packet then announces, in xmpNote:HasExtendedXMP, the
// GUID of a second packet, which travels in chunks.

namespace cux::jpeg {

constexpr u32 kXmpGuidSize = 32;
/// A standard packet stays below this size, and the data of a chunk within it.
constexpr u32 kXmpSegmentLimit = 65400;

/// What stands in front of a chunk's data.
struct ExtendedChunkHeader {
  static constexpr u32 kSize = kExtendedXmpSignature.size() + kXmpGuidSize + 2 * sizeof(u32);

  static ExtendedChunkHeader Parse(ByteView payload);

  std::string guid;
  u32 full_length = 0;
  u32 offset = 0;
};

/// Whether the text of a standard packet plainly announces `guid`. This spares the toolkit when a
/// file is opened; only a parse can tell that it does not.
bool PlainlyAnnounces(ByteView packet, std::string_view guid);

/// The data of the chunks in the order of their offsets, or nothing unless they cover the full
/// length once, without a gap or an overlap.
std::optional<Bytes> JoinChunks(std::span<SegmentPayload> chunks);

/// Appends the payloads of the chunks that carry `data`.
void AppendChunks(ByteView data, std::string_view guid, std::vector<Bytes>& payloads);

/// The packet's xmpNote:HasExtendedXMP, if it has one.
std::optional<std::string> ReadAnnouncedGuid(Block& packet);
void SetAnnouncedGuid(Block& packet, std::string_view guid);
void RemoveAnnouncedGuid(Block& packet);

}  // namespace cux::jpeg
