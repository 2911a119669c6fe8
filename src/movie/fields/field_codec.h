#pragma once

#include "cux/variant.h"
#include "runtime/io/byte_order.h"

// The fields of user-data boxes, between their bytes and their values.

namespace cux::movie {

enum class FieldKind : u8 {
  Byte,
  Long,
  Flags,       ///< 24 bits, as a Long.
  Language,    ///< 15 bits, as a Short.
  Identifier,  ///< 16 Undefined bytes.
  Text,        ///< UTF-8, or UTF-16 behind a byte-order mark, and a NUL.
  FinalText,   ///< The same, but the end of the box may stand in for the NUL.
  Reserved,    ///< Three bytes without a name, which become zeros when the box changes.
};

/// The bytes of a field that is zero or empty.
Bytes BlankField(FieldKind kind);

/// Takes the next field of a payload and returns it as it would be written.
Bytes TakeField(FieldKind kind, ByteReader& reader);

void DecodeField(FieldKind kind, ByteView bytes, CuxVariant_i& value);

/// The value must have exactly the field's type, and lie in its range.
Bytes EncodeField(FieldKind kind, CuxVariant_i& value);

}  // namespace cux::movie
