#pragma once

#include <vector>

#include "metablocks/xmp/packet.h"

namespace cux::metablocks::xmp {

/// The fewest nodes, taken in the order of the listing, without which the unpadded packet is below
/// `limit`; all of them if that is never so. A struct's fields come one by one, then the struct
/// itself. xmpNote:HasExtendedXMP is never among them.
std::vector<Address> NodesToMove(Packet& packet, u32 limit);

}  // namespace cux::metablocks::xmp
