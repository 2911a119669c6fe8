/*
 * Refuses to probe optional data or to save until a stream is bound, and otherwise leaves that
 * work to CuxTIFFParser.
 */
#include "tiff/roots/raw_root.h"

namespace cux::tiff {

Result RawTiffRoot::OpenOptionalData() {
  return stream_ ? CuxTIFFParser::OpenOptionalData() : ParseResultInvalidRequest;
}

Result RawTiffRoot::RemoveAt(CuxPathBlockList_i* path) {
  if (path == nullptr) return ParseResultNullArgument;
  if (!PathStep(path)) return ParseResultNotImplemented;
  return CuxTIFFParser::RemoveAt(path);
}

void RawTiffRoot::ClaimBody(ByteClaims& claims) {
  CuxTIFFParser::ClaimBody(claims);
  // Claimed even though no directory entry need point at them.
  claims.Add({TiffHeader::kSize, kLeadSize}, false);
}

Result RawTiffRoot::Save(CuxStream_i* target) {
  return stream_ ? CuxTIFFParser::Save(target) : ParseResultInvalidRequest;
}

}  // namespace cux::tiff
