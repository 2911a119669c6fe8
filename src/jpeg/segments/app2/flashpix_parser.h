#pragma once

#include "jpeg/segments/app2/chunked_parser.h"

namespace cux::jpeg {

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
  /// The size of the piece of a stream, the one at `offset` of the contents list's `entry`, that
  /// the file has.
  std::optional<u64> StoredPieceSize(u16 entry, u32 offset);
  CuxJPEGAPP2Chunk* FindChunk(u32 index) override {
    return index < chunks_.size() ? &chunks_[index] : nullptr;
  }
  /// The version is always written as 0.
  ByteView Outgoing(CuxJPEGAPP2Chunk& chunk) override;
  void PrepareRewrite() override;
};

}  // namespace cux::jpeg
