#pragma once

#include "paths/interfaces/parser_types.h"
#include "tiff/directories/ifd_block_parser.h"

namespace cux::tiff {

/// An image directory of a raw file: its XMP packet is roomier, and follows the other values.
class RawIfdParser : public CuxIFDBlockParser {
 protected:
  std::unique_ptr<CuxIFDEntryNode> CreateEntryNode(u16 tag) override;
  EntryList InValueOrder(EntryList entries) const override;
};

class CuxIFDBlockParserTiffRaw : public DirectoryClass<CuxIFDBlockParserTiffRaw, RawIfdParser> {
 public:
  u32 GetParserType() override { return kTiffRawIfdParserType; }
};

/// A ZR2 chain is written in one of two layouts, not by WriteAt.
class CuxIFDBlockParserZR2
    : public DirectoryClass<CuxIFDBlockParserZR2, RawIfdParser, CuxBaseIFDBlockParseZR2Private_i> {
 public:
  u32 GetParserType() override { return kZr2IfdParserType; }
  Result WriteAt(CuxStream_i* /*stream*/, u64 /*base*/, u32* /*written_offset*/) override {
    return ParseResultNotImplemented;
  }

  Result GetWriteLayout(u16* layout) override;
  Result WriteImageFirst(CuxStream_i* stream, u64 base, u32* written_offset) override;
  Result WriteChainFirst(CuxStream_i* stream, u64 base, u32* written_offset) override;

  /// Exactly what WriteChainFirst writes from an even position. RebuiltChainSize tells the same of
  /// WriteImageFirst.
  u64 ChainFirstSize();

 private:
  class ChainFirstWriter;
};

}  // namespace cux::tiff
