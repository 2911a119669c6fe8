#pragma once

#include "tiff/directories/ifd_block_parser.h"
#include "tiff/roots/tiff_parser.h"

// The TIFF structure of an MP header. Whatever removal takes the MP entries with it is reported to
// the JPEG root, which then drops the images that they described.

namespace cux::jpeg {

/// The root of an MP header.
class CuxMPFTIFFParaser : public tiff::CuxTIFFParser {
 public:
  Result RemoveAt(CuxPathBlockList_i* path) override;

 protected:
  Ref<Block> CreateIfdParser() override { return NewChild(ClassId::MPFIFDBlockParser); }
};

/// A directory of an MP header. The MP Entry tag is its only nested block.
class CuxMPFIFDBlockParser
    : public tiff::DirectoryClass<CuxMPFIFDBlockParser, tiff::CuxIFDBlockParser> {
 public:
  Result RemoveAt(CuxPathBlockList_i* path) override;

 protected:
  std::unique_ptr<tiff::CuxIFDEntryNode> CreateEntryNode(u16 tag) override;
  /// Its other entries hold numbers, whatever their tags.
  bool OpensDirectory(u16 /*tag*/) const override { return false; }
};

}  // namespace cux::jpeg
