#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "jpeg/segments/segment_types.h"
#include "paths/changes/placement.h"
#include "runtime/streams/stream_support.h"

namespace cux::jpeg {

struct FoundSegment {
  u16 marker;
  Extent payload;  ///< Counts from the start of the JPEG.
  ByteView head;   ///< The payload's first bytes, enough to classify it, until the walk goes on.
};

/// Where the range of a JPEG ends. A file may end inside its last segment, which is then read as
/// far as it goes; an image that a host gives a length has the host's bytes behind it.
enum class JpegEnd { OfFile, GivenByHost };

/// Finds one segment after the other, up to the first SOS, an EOI, or bytes that are no segment.
/// It reads through a window, so a run of short segments costs one read.
class HeaderWalk {
 public:
  /// `jpeg` is the range of the stream that the JPEG takes.
  HeaderWalk(CuxStream_i& stream, Extent jpeg, JpegEnd end);
  HeaderWalk(const HeaderWalk&) = delete;
  HeaderWalk& operator=(const HeaderWalk&) = delete;

  std::optional<FoundSegment> Next();

  /// Where the bytes begin that no segment found so far covers.
  u64 Offset() const { return offset_; }
  bool StoppedAtScan() const { return at_scan_; }
  /// Whether the JPEG has ended in its header, so that the walk would go on in any appended bytes.
  bool RanOut() const { return ran_out_ && !at_scan_ && !behind_end_; }
  /// The rest of the JPEG, if the walk has ended, in front of any scan or EOI, at bytes that are no
  /// segment.
  u64 HiddenLength() const {
    return !at_scan_ && !behind_end_ && offset_ < length_ ? length_ - offset_ : 0;
  }

 private:
  /// The bytes from `offset` on that the window has: at least `count` unless the JPEG ends.
  ByteView Peek(u64 offset, u64 count) {
    if (offset >= length_) return {};
    if (offset < window_.offset || std::min(offset + count, length_) > window_.End()) {
      MoveWindow(offset);
    }
    return window_bytes_.subspan(offset - window_.offset, window_.End() - offset);
  }
  /// Lets the window begin at `offset`.
  void MoveWindow(u64 offset);

  CuxStream_i& stream_;
  /// Where the stream keeps the bytes, the window is a view of them rather than a copy.
  FileBacked* held_;
  u64 start_;
  u64 length_;
  bool may_be_cut_;
  u64 offset_ = 0;
  bool at_scan_ = false;
  bool behind_end_ = false;
  bool ran_out_ = false;
  Extent window_;
  ByteView window_bytes_;
  std::array<u8, 1024> buffer_;
};

/// How far into a range of the stream the `wanted` bytes first stand.
std::optional<u64> FindBytes(CuxStream_i& stream, Extent range, std::string_view wanted);

/// How many bytes of a scan, which begins behind its SOS marker, stand in front of the first EOI.
u64 FindEndOfImage(CuxStream_i& stream, Extent scan);

}  // namespace cux::jpeg
