/*
 * Parses XMP packets from a copy of their bytes and fits replacement packets to the stored size.
 * PayloadFor sends the new bytes through OpenCopy first, so malformed ones fail before any padding
 * is done.
 */
#include "movie/hosted/xmp_node.h"

#include <algorithm>

#include "paths/interfaces/format_interfaces.h"
#include "paths/parsers/child_requests.h"
#include "runtime/object/class_table.h"

namespace cux::movie {
namespace {

constexpr u64 kMaxPacketSize = 2560;
constexpr std::string_view kPacketTrailer = "<?xpacket end";

}  // namespace

CuxAtomXMPNode::CuxAtomXMPNode() : HostedNode(kMaxPacketSize) {}

Ref<HostedNode::Parser> CuxAtomXMPNode::OpenCopy(ByteView content) {
  const Ref<Block> xmp = NewInstance<Block>(ClassId::XMPParser);
  SetXmpPaddingUnit(*xmp);
  Check(InitOnWhole(*xmp, *NewMemoryStream(content)));
  return xmp;
}

Bytes CuxAtomXMPNode::PayloadFor(Bytes content) {
  // The parser writes UTF-8 whatever it was given, so blanks can be the padding.
  Bytes packet = WrittenBytesOf(*OpenCopy(content));
  if (packet.size() < header_.PayloadSize()) {
    // Without a trailer rfind gives npos, which min turns into the packet's end. A packet of 1800
    // bytes for a payload of 2000 gets 200 blanks in front of its trailer.
    const std::size_t end = std::min(AsChars(packet).rfind(kPacketTrailer), packet.size());
    packet.insert(packet.begin() + end, header_.PayloadSize() - packet.size(), ' ');
  }
  return packet;
}

}  // namespace cux::movie
