/*
 * Converts between big-endian bytes and strings of UTF-16 units, and passes the text through
 * NormalizeUtf16Bom in both directions.
 */
#include "movie/tree/utf16.h"

#include "runtime/io/byte_order.h"
#include "runtime/text/conversions.h"

namespace cux::movie {

std::u16string FromUtf16Bytes(ByteView bytes) {
  std::u16string units;
  // The loop needs two bytes for a unit, so an odd last byte is left unread.
  for (ByteReader reader(bytes, kBigEndian); reader.Left() >= sizeof(char16_t);) {
    const char16_t unit = reader.U16();
    if (unit == 0) break;
    units.push_back(unit);
  }
  return NormalizeUtf16Bom(units);
}

Bytes ToUtf16Bytes(std::u16string_view text) {
  Bytes bytes;
  ByteWriter writer(bytes, kBigEndian);
  for (const char16_t unit : NormalizeUtf16Bom(text)) writer.U16(unit);
  return bytes;
}

}  // namespace cux::movie
