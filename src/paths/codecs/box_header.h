#pragma once

#include <array>
#include <limits>
#include <optional>

#include "cux/stream.h"
#include "runtime/types.h"

// The header of a box (an atom) of the ISO base media and QuickTime file formats.

namespace cux {

inline constexpr u32 kShortBoxHeader = 8;  ///< A 32-bit size and the type.
inline constexpr u32 kLongBoxHeader = 16;  ///< The size 1, the type and a 64-bit size.

inline constexpr u32 kFreeBoxType = FourCC("free");
inline constexpr u32 kUuidBoxType = FourCC("uuid");

/// The first bytes of a 'uuid' box's payload.
using ExtendedBoxType = std::array<u8, 16>;

/// A header as the file has it. Its size means nothing until CoversHeader or EndsBy has said so.
struct BoxHeader {
  u64 position = 0;
  u64 size = 0;  ///< Of the whole box.
  u32 type = 0;
  u32 length = kShortBoxHeader;  ///< Of the header, without an extended type.
  bool open_ended = false;       ///< The size field is 0: `size` reaches to the end of the stream.
  /// What follows the header of a 'uuid' box, whether or not the box is long enough to hold it.
  std::optional<ExtendedBoxType> extended_type;

  bool CoversHeader() const { return size >= length; }
  /// Whether the box covers its header and does not reach beyond position `limit`.
  bool EndsBy(u64 limit) const { return CoversHeader() && Fits(position, size, limit); }

  u64 PayloadPosition() const { return position + length; }
  u64 PayloadSize() const { return size - length; }
};

/// The header at `position`, in one read; nothing when the stream ends inside it. Fails only when
/// the stream does, and leaves the stream's position anywhere.
std::optional<BoxHeader> ReadBoxHeader(CuxStream_i& stream, u64 position);

/// The length of the shortest header, of at least `minimum` bytes, that a payload can have.
constexpr u32 BoxHeaderLength(u64 payload_size, u32 minimum = kShortBoxHeader) {
  return payload_size > std::numeric_limits<u32>::max() - kShortBoxHeader ? kLongBoxHeader
                                                                          : minimum;
}

/// Writes that header at the target's position.
void WriteBoxHeader(CuxStream_i& target, u32 type, u64 payload_size,
                    u32 minimum_length = kShortBoxHeader);

/// Fills `size` bytes with a 'free' box, or with bare zeros where no box fits.
void WriteFreeBox(CuxStream_i& target, u64 size);

}  // namespace cux
