#include <algorithm>

#include "tiff/roots/tiff_parser.h"

// The offset of a raw IFD that the head of a raw file keeps behind the header. Other programs find
// that IFD by it, so it follows the directory in the write that makes the new directories the
// file's.

namespace cux::tiff {

u32 CuxTIFFParser::HeadLink() {
  if (head_link_) return *head_link_;
  head_link_ = 0;
  const bool has_head = stream_ && !host_ && start_offset_ == 0 &&
                        header_.ifd0_offset >= kRawHeadEnd && StoredBody().length >= kRawHeadEnd;
  if (!has_head) return 0;
  const u32 link =
      LoadInt<u32>(ReadArrayAt<sizeof(u32)>(*stream_, Start() + kRawIfdOffsetAt), 0, header_.order);
  if (link < kRawHeadEnd || link >= StoredBody().length) return 0;
  // Bytes that a value or image data takes are no head.
  const Extent head = {TiffHeader::kSize, kRawHeadEnd - TiffHeader::kSize};
  const std::vector<Extent> reached = Claims(ByteClaims::Save::OnlyReach).Reached();
  const bool taken = std::ranges::any_of(reached, [&](const Extent& extent) {
    return extent.offset < head.End() && head.offset < extent.End();
  });
  return *(head_link_ = taken ? 0 : link);
}

IfdChain::Ifd* CuxTIFFParser::ChainIfdAt(u32 offset) const {
  for (IfdChain::Ifd* ifd = ifds_.Head(); ifd; ifd = static_cast<IfdChain::Ifd*>(ifd->Next())) {
    if (ifd->GetOriginalOffset() == offset) return ifd;
  }
  return nullptr;
}

bool CuxTIFFParser::HeadLinksChain() { return HeadLink() != 0 && ChainIfdAt(HeadLink()); }

IfdChain::Ifd* CuxTIFFParser::HeadLinkedIfd() {
  IfdChain::Ifd* const ifd = HeadLink() != 0 ? ChainIfdAt(HeadLink()) : nullptr;
  return ifd && !ifd->Removed() ? ifd : nullptr;
}

bool CuxTIFFParser::RepointsKept() {
  if (!HeadLinksChain()) return false;
  const IfdChain::Ifd* const linked = HeadLinkedIfd();
  return !linked || linked->Moving();
}

void CuxTIFFParser::RepointKept(CuxStream_i* staged, WriteOrder& order) {
  if (!HeadLinksChain()) return;
  const IfdChain::Ifd* const linked = HeadLinkedIfd();
  const u64 header_switch = Start() + TiffHeader::kIfd0OffsetAt;
  if (!order.switches.empty() && order.switches.back().position == header_switch) {
    // The head is written with the header's IFD0 offset, and the signature between, in one write.
    order.switches.back().length = kRawHeadEnd - TiffHeader::kIfd0OffsetAt;
  } else if (!linked || linked->Moving()) {
    order.switches.push_back({Start() + kRawIfdOffsetAt, sizeof(u32)});
  }
  // A directory that stays is named as the file names it: the head changes only with it.
  if (!staged || (linked && !linked->Moving())) return;
  // One run of staged bytes is one write, so the signature is written again as it is.
  Bytes head = ReadRange(*staged, Start() + TiffHeader::kSize, kRawIfdOffsetAt - TiffHeader::kSize);
  ByteWriter(head, header_.order).U32(linked ? Narrow<u32>(linked->LatestOffset()) : 0);
  PatchAt(*staged, Start() + TiffHeader::kSize, head);
}

void CuxTIFFParser::RequireHeadLinkKept(const ByteClaims& claims) {
  const u32 link = HeadLink();
  if (link == 0 || HeadLinksChain()) return;
  const std::vector<Extent> released = claims.Released();
  Require(std::ranges::none_of(
              released,
              [&](const Extent& extent) { return link >= extent.offset && link < extent.End(); }),
          ParseResultUnsupportedLayout);
}

}  // namespace cux::tiff
