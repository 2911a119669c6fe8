#include "jpeg/root/header_walk.h"

#include <algorithm>

namespace cux::jpeg {
namespace {

constexpr u64 kSegmentHeadSize = kSegmentHeaderSize + kMaxSignatureSize;
constexpr u64 kSearchChunkSize = u64{64} * 1024;

}  // namespace

HeaderWalk::HeaderWalk(CuxStream_i& stream, Extent jpeg, JpegEnd end)
    : stream_(stream), held_(AsFileBacked(stream)), start_(jpeg.offset) {
  const u64 available = std::max(SizeOf(stream), start_) - start_;
  length_ = std::min(jpeg.length, available);
  // A copy that a host makes of the image ends with its stream, but must read as the image in the
  // host does.
  may_be_cut_ = end == JpegEnd::OfFile && length_ == available;
}

void HeaderWalk::MoveWindow(u64 offset) {
  const u64 left = length_ - offset;
  const ByteView held = held_ ? held_->Held(start_ + offset) : ByteView();
  if (held.size() >= std::min<u64>(buffer_.size(), left)) {
    // The window is all that the stream keeps, which is mostly the whole header.
    window_ = {offset, std::min<u64>(held.size(), left)};
    window_bytes_ = held.first(window_.length);
  } else {
    window_ = {offset, std::min<u64>(buffer_.size(), left)};
    window_bytes_ = ByteSpan(buffer_).first(window_.length);
    ReadExactAt(stream_, start_ + offset, ByteSpan(buffer_).first(window_.length));
  }
}

std::optional<FoundSegment> HeaderWalk::Next() {
  if (behind_end_) return std::nullopt;
  u64 at = offset_;
  ByteView bytes = Peek(at, kSegmentHeadSize);
  // Any number of FF bytes may stand in front of a marker.
  while (bytes.size() >= kMarkerSize && bytes[0] == kMarkerPrefix && bytes[1] == kMarkerPrefix) {
    bytes = Peek(++at, kSegmentHeadSize);
  }
  ran_out_ = bytes.size() < kSegmentHeaderSize;
  if (bytes.size() < kMarkerSize) return std::nullopt;

  const auto marker = LoadInt<u16>(bytes, 0, kBigEndian);
  if (marker == kSos) {
    offset_ = at;
    at_scan_ = true;
    return std::nullopt;
  }
  if (marker == kSoi || marker == kEoi) {
    offset_ = at + kMarkerSize;
    behind_end_ = marker == kEoi;
    return FoundSegment{marker, {offset_, 0}, {}};
  }
  if (!IsHeaderMarker(marker) || ran_out_) return std::nullopt;

  const auto length = LoadInt<u16>(bytes, kMarkerSize, kBigEndian);
  if (length < kLengthFieldSize) return std::nullopt;
  const Extent payload = {at + kSegmentHeaderSize, length - kLengthFieldSize};
  // What is left of a file's last segment may still be read, but none reaches into a host's bytes.
  if (payload.End() > length_ && !may_be_cut_) return std::nullopt;

  offset_ = payload.End();
  const ByteView head = bytes.subspan(kSegmentHeaderSize);
  return FoundSegment{marker, payload, head.first(std::min<u64>(head.size(), payload.length))};
}

std::optional<u64> FindBytes(CuxStream_i& stream, Extent range, std::string_view wanted) {
  Bytes buffer(std::min(range.length, kSearchChunkSize));
  // Chunks overlap, since the bytes may straddle two.
  for (u64 at = 0; at + wanted.size() <= range.length;) {
    const ByteSpan chunk = ByteSpan(buffer).first(std::min<u64>(buffer.size(), range.length - at));
    ReadExactAt(stream, range.offset + at, chunk);
    const std::size_t found = AsChars(chunk).find(wanted);
    if (found != std::string_view::npos) return at + found;
    at += chunk.size() - (wanted.size() - 1);
  }
  return std::nullopt;
}

u64 FindEndOfImage(CuxStream_i& stream, Extent scan) {
  constexpr auto kEoiBytes = ToBytes(kEoi, kBigEndian);
  if (scan.length == 0) return 0;
  // The first byte belongs to a length field.
  const Extent rest = {scan.offset + 1, scan.length - 1};
  return 1 + FindBytes(stream, rest, AsChars(kEoiBytes)).value_or(rest.length);
}

}  // namespace cux::jpeg
