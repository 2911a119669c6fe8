#pragma once

#include "cux/variant.h"
#include "runtime/types.h"

// The value of a 'data' box, between its bytes and a variant.

namespace cux::movie {

/// The type indicator of a 'data' box. The value of any other type is plain bytes.
enum class ItemListDataType : u32 {
  Opaque = 0,
  Utf8 = 1,
  Utf16 = 2,
  ShiftJis = 3,
  Utf8Sort = 4,
  Utf16Sort = 5,
  Signed = 21,
  Unsigned = 22,
  Float = 23,
  Double = 24,
};

/// The type of a new box for this value.
ItemListDataType DataTypeFor(CuxVariant_i& value);

void DataAtomToVariant(ItemListDataType type, ByteView bytes, CuxVariant_i& value);

/// A box never changes its type, so the value must suit it; Undefined bytes suit every type.
Bytes VariantToDataAtom(ItemListDataType type, CuxVariant_i& value);

}  // namespace cux::movie
