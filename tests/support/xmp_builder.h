#pragma once

#include "support/bytes.h"

namespace cux::test {

/// A packet around one rdf:Description with these child elements and attributes. It declares the
/// prefixes dc, xmp, xmpMM, stEvt, stRef and, for anything else, t.
Blob XmpPacketOf(std::string_view elements, std::string_view attributes = {},
                 std::size_t padding = 0);

/// A packet with every form of property: texts, a bag, sequences of texts, structs and arrays, an
/// alternative of structs, three languages, nested structs and qualifiers.
Blob RichXmpPacket(std::size_t padding = 0);

}  // namespace cux::test
