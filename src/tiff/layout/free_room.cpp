#include "tiff/layout/free_room.h"

#include <algorithm>
#include <limits>

#include "runtime/io/stream_io.h"
#include "tiff/tiff_header.h"

namespace cux::tiff {
namespace {

/// What is read to find zeros, so that a large file costs no more than a small one.
constexpr u64 kMaxReadPerGap = u64{64} << 10;
constexpr u64 kMaxReadInAll = u64{1} << 20;
/// Stretches that take at least this share of the bytes from the first of them on are read at once.
constexpr u64 kDenseFactor = 4;

/// The unreached stretches of [start, end), given the reached extents by offset.
std::vector<Extent> Unreached(std::vector<Extent> reached, u64 start, u64 end) {
  std::ranges::sort(reached, {}, &Extent::offset);
  std::vector<Extent> unreached;
  u64 position = start;
  for (const Extent& extent : reached) {
    if (extent.offset > position && position < end) {
      unreached.push_back({position, std::min(extent.offset, end) - position});
    }
    position = std::max(position, extent.End());
  }
  if (position < end) unreached.push_back({position, end - position});
  return unreached;
}

}  // namespace

FreeRoom::FreeRoom(const TiffSource& source, const ByteClaims& claims,
                   std::span<const Extent> released, u64 end)
    : ahead_(claims.Ahead()), end_(end) {
  // A claim may reach beyond the stream, as a trailer that is to grow does; there is no room there.
  const u64 stream_size = SizeOf(*source.stream);
  const u64 readable = std::min(end, stream_size - std::min(stream_size, source.base));
  std::vector<Extent> reached = claims.Reached();
  u64 last_claimed = TiffHeader::kSize;
  for (const Extent& extent : reached) {
    if (extent.offset < readable) last_claimed = std::max(last_claimed, extent.End());
  }
  std::vector<Extent> room(released.begin(), released.end());
  if (!claims.ReachIsUnknown() && last_claimed < readable) {
    room.push_back({last_claimed, readable - last_claimed});
  }
  room = Union(std::move(room));

  const std::vector<Extent> unreached = Unreached(std::move(reached), TiffHeader::kSize, readable);
  if (unreached.empty()) return;
  // Small data is read in one go where its stretches lie close; of large data only so much of
  // each stretch.
  const u64 first = unreached.front().offset;
  u64 unreached_length = 0;
  for (const Extent& stretch : unreached) unreached_length += stretch.length;
  const bool at_once =
      readable - first <= kMaxReadInAll && readable - first <= kDenseFactor * unreached_length;
  const Bytes all =
      at_once ? ReadRange(*source.stream, source.base + first, readable - first) : Bytes();
  u64 budget = kMaxReadInAll;
  auto window = room.begin();
  for (const Extent& stretch : unreached) {
    const u64 length =
        std::min({stretch.length, at_once ? stretch.length : kMaxReadPerGap, budget});
    unreached_data_ |= length < stretch.length;
    if (length == 0) break;
    budget -= length;
    Bytes read;
    if (!at_once) read = ReadRange(*source.stream, source.base + stretch.offset, length);
    const ByteView bytes =
        at_once ? Slice(ByteView(all), stretch.offset - first, length) : ByteView(read);
    const bool holds_data = std::ranges::any_of(bytes, [](u8 byte) { return byte != 0; });
    unreached_data_ |= holds_data;
    // Between the header and the first part, other formats keep a head of their own, whose zeros
    // are fields too.
    if (holds_data && stretch.offset == TiffHeader::kSize) continue;
    // The stretches and the windows of room both go by offset.
    const u64 stop = stretch.offset + length;
    while (window != room.end() && window->End() <= stretch.offset) ++window;
    for (auto in = window; in != room.end() && in->offset < stop; ++in) {
      const u64 from = std::max(in->offset, stretch.offset);
      const u64 to = std::min(in->End(), stop);
      AddZeroRuns(Slice(bytes, from - stretch.offset, to - from), from);
    }
  }
}

void FreeRoom::AddZeroRuns(ByteView bytes, u64 offset) {
  const auto* const begin = bytes.data();
  const auto* const end = begin + bytes.size();
  for (const u8* run = std::find(begin, end, 0); run != end;) {
    const u8* const run_end = std::find_if(run, end, [](u8 byte) { return byte != 0; });
    const u64 start = AlignEven(offset + static_cast<u64>(run - begin));
    const u64 stop = offset + static_cast<u64>(run_end - begin);
    if (stop > start) gaps_.push_back({start, stop - start});
    run = std::find(run_end, end, 0);
  }
}

u64 FreeRoom::TailRoom() const {
  const auto tail = std::ranges::find(gaps_, end_, &Extent::End);
  return tail != gaps_.end() ? tail->length : 0;
}

u32 FreeRoom::Take(u64 size) {
  // The smallest gap that fits leaves the larger ones for larger values.
  Extent* best = nullptr;
  for (Extent& gap : gaps_) {
    if (gap.length >= size && (!best || gap.length < best->length)) best = &gap;
  }
  u64 offset = 0;
  if (best) {
    offset = best->offset;
    const u64 rest = AlignEven(offset + size);
    best->length = rest < best->End() ? best->End() - rest : 0;
    best->offset = rest;
  } else {
    const u64 end = AlignEven(end_);
    offset = end;
    // Nothing new lands where an old part or link leads beyond the data, where it would be read.
    for (const Extent& place : ahead_) {
      if (place.offset < offset + size && place.End() > offset) offset = AlignEven(place.End());
    }
    stepped_over_ += offset - end;
    Require(stepped_over_ <= kMaxSteppedOver, ParseResultTooLarge);
    end_ = offset + size;
  }
  Require(offset + size <= std::numeric_limits<u32>::max(), ParseResultTooLarge);
  return static_cast<u32>(offset);
}

}  // namespace cux::tiff
