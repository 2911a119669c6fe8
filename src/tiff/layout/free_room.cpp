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
                   std::span<const Extent> released, u64 end, Rewritten rewritten)
    : ahead_(claims.Ahead()), end_(end), least_end_(end) {
  // A claim may reach beyond the stream, as a trailer that is to grow does; there is no room there.
  const u64 stream_size = SizeOf(*source.stream);
  const u64 readable = std::min(end, stream_size - std::min(stream_size, source.base));
  const u64 staying_end = std::max<u64>(TiffHeader::kSize, claims.StayingEnd(readable));
  std::vector<Extent> room(released.begin(), released.end());
  if (!claims.ReachIsUnknown() && staying_end < readable) {
    room.push_back({staying_end, readable - staying_end});
  }
  room = Union(std::move(room));
  // What the save releases, the header apart, is room once the parts that it rewrites are gone.
  std::vector<Extent> released_now;
  for (const Extent& part : claims.ReleasedRoom()) {
    const u64 start = std::max<u64>(part.offset, TiffHeader::kSize);
    if (start < part.End()) released_now.push_back({start, part.End() - start});
  }
  if (rewritten == Rewritten::Free) gaps_ = released_now;

  const std::vector<Extent> unreached = Unreached(claims.Reached(), TiffHeader::kSize, readable);
  // Small data is read in one go where its stretches lie close; of large data only so much of
  // each stretch.
  const u64 first = unreached.empty() ? readable : unreached.front().offset;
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
  // Room that touches room is one run, and each starts at an even offset.
  gaps_ = Union(std::move(gaps_));
  // Where the room and what the save releases run on to the end, the data may end sooner.
  if (readable == end) {
    std::vector<Extent> behind = gaps_;
    behind.insert(behind.end(), released_now.begin(), released_now.end());
    behind = Union(std::move(behind));
    if (!behind.empty() && behind.back().End() == end) {
      least_end_ = std::min(end, std::max(staying_end, behind.back().offset));
    }
  }
  for (Extent& gap : gaps_) {
    const u64 start = std::min(AlignEven(gap.offset), gap.End());
    gap = {start, gap.End() - start};
  }
  std::erase_if(gaps_, [](const Extent& gap) { return gap.length == 0; });
}

void FreeRoom::AddZeroRuns(ByteView bytes, u64 offset) {
  const auto* const begin = bytes.data();
  const auto* const end = begin + bytes.size();
  for (const u8* run = std::find(begin, end, 0); run != end;) {
    const u8* const run_end = std::find_if(run, end, [](u8 byte) { return byte != 0; });
    const u64 start = offset + static_cast<u64>(run - begin);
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
    // Room that ends the data is where what grows it begins.
    const auto tail = std::ranges::find(gaps_, end_, &Extent::End);
    const u64 end = tail != gaps_.end() ? tail->offset : AlignEven(end_);
    offset = end;
    // Nothing new lands where an old part or link leads beyond the data, where it would be read.
    for (const Extent& place : ahead_) {
      if (place.offset < offset + size && place.End() > offset) offset = AlignEven(place.End());
    }
    if (tail != gaps_.end() && offset == tail->offset) tail->length = 0;
    stepped_over_ += offset - end;
    Require(stepped_over_ <= kMaxSteppedOver, ParseResultTooLarge);
    end_ = offset + size;
  }
  Require(offset + size <= std::numeric_limits<u32>::max(), ParseResultTooLarge);
  taken_end_ = std::max(taken_end_, offset + size);
  return static_cast<u32>(offset);
}

}  // namespace cux::tiff
