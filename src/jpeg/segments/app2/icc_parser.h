#pragma once

#include "jpeg/segments/app2/chunked_parser.h"

namespace cux::jpeg {

/// An ICC profile. Each segment carries its number, from 1, and the count of all; they may come in
/// any order. A profile that lacks one can be read chunk by chunk, but not whole; its segments are
/// written as they are.
class CuxJPEGAPP2IccParser : public CuxJPEGAPP2BaseParser {
 public:
  /// Adds one segment.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;

 protected:
  CuxJPEGAPP2IccParser() : CuxJPEGAPP2BaseParser(kFormat) {}

 private:
  static const Format kFormat;

  std::vector<Bytes> Cut(ByteView data) override;
  CuxJPEGAPP2Chunk* FindChunk(u32 index) override;
};

}  // namespace cux::jpeg
