/*
 * Builds the trailer from the inside out: app-data records are joined into the payload of one
 * trailer record, the trailer records are joined, and Trailer puts a header and a footer around
 * them. Lengths in the trailer and its records are big-endian, but those inside app data are
 * little-endian.
 */
#include "support/trailer_builder.h"

namespace cux::test {

Blob TrailerRecord(std::uint8_t id, std::string_view data) {
  return Hex("FF FF 00") + U8(id) + Be32(data.size()) + Blob(data);
}

// The marker takes 20 bytes with its NUL, so the header has 28 and the footer 64. Both hold the
// same length, which counts the records alone.
Blob Trailer(std::string_view records, std::uint32_t tail) {
  const Blob marker = "ZELNO OPTIONAL DATA" + Zeros(1);
  const Blob length = Be32(records.size());
  return marker + Zeros(4) + length + Blob(records) + marker + length + Zeros(36) + Le32(tail);
}

// `allocated` must not be less than the data's size, or the unsigned difference wraps around.
// "12345" in 8 bytes gets three zeros.
Blob AppDataRecord(std::uint32_t id, std::string_view data, std::size_t allocated) {
  return "UVD Created Optional Item Data" + Zeros(2) + Le32(0x101) + Le32(id) + Le32(data.size()) +
         Le32(allocated) + Blob(data) + Zeros(allocated - data.size());
}

Blob TrailerXmpPacket() {
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
         "<dc:format>image/x-sample</dc:format>"
         "</rdf:Description></rdf:RDF></x:xmpmeta>" +
         Blob(400, ' ') + "<?xpacket end='w'?>";
}

Blob SampleTrailer(std::uint32_t tail) {
  const Blob app_data = AppDataRecord(1, "wxyz", 4) + AppDataRecord(3, "12345", 8);
  return Trailer(TrailerRecord(3, "ABCDE") + TrailerRecord(kTrailerAppDataId, app_data) +
                     TrailerRecord(kTrailerXmpId, TrailerXmpPacket()),
                 tail);
}

}  // namespace cux::test
