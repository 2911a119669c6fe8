#pragma once

#include "paths/codecs/box_header.h"
#include "zr3/tree/nesting.h"
#include "zr3/tree/node.h"

namespace cux::zr3 {

/// The key by which paths know a box: its type or, for the maker's 'uuid' boxes, a pseudo type.
u32 KeyOfBox(const BoxHeader& header);

/// The node for the payload of a box: a box list, a field list or plain bytes. Nothing is read.
NodePtr CreateZRXBoxNode(u32 key, const Range& payload, Nesting nesting);

}  // namespace cux::zr3
