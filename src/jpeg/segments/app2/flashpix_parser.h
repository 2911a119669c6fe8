#pragma once

#include <map>

#include "jpeg/segments/app2/chunked_parser.h"

namespace cux::jpeg {

/// The entry of a stream in the contents list, and an offset in that stream.
using StreamPiece = std::pair<u16, u32>;

/// The FlashPix extension of Exif: a contents list, then the data of the streams that it names.
/// The chunks are kept in file order and are not interpreted, except to cut up a new value.
class CuxJPEGAPP2FlashpixParser : public CuxJPEGAPP2BaseParser {
 public:
  /// Adds one segment.
  Result Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) override;

 protected:
  CuxJPEGAPP2FlashpixParser() : CuxJPEGAPP2BaseParser(kFormat) {}

 private:
  static const Format kFormat;

  std::vector<Bytes> Cut(ByteView data) override;
  bool Holds(ByteView data) override;
  /// How much of its stream each chunk of stream data that the file has holds.
  std::map<StreamPiece, u64> StoredPieces();
  CuxJPEGAPP2Chunk* FindChunk(u32 index) override {
    return index < chunks_.size() ? &chunks_[index] : nullptr;
  }
  /// The version is always written as 0.
  ByteView Outgoing(CuxJPEGAPP2Chunk& chunk) override;
  void PrepareRewrite() override;
};

}  // namespace cux::jpeg
