#pragma once

#include <vector>

#include "metablocks/xmp/packet.h"

namespace cux::metablocks::xmp {

/// The fewest nodes, the largest first, without which the unpadded packet is below `limit`; all of
/// them if that is never so. A struct's fields come one by one, and the struct itself behind the
/// last of them. xmpNote:HasExtendedXMP is never among them.
std::vector<Address> NodesToMove(Packet& packet, u32 limit);

}  // namespace cux::metablocks::xmp
