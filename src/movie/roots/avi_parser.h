#pragma once

#include "paths/interfaces/parser_types.h"
#include "paths/parsers/root_parser.h"

namespace cux::movie {

/// The root of AVI and ASF files, which are recognised but never read.
class CuxAviParser : public CuxRootParser {
 public:
  CuxAviParser() : CuxRootParser(kFormatNone) {}

  Result Open(CuxStream_i* /*stream*/, u64 /*base*/) override { return ResultOk; }
  u32 GetFileFormat() override { return kAviFileFormat; }
  u32 GetModelId() override { return 0; }
  u32 GetDetectedFileType() override { return kDetectedFileType; }

 private:
  static constexpr u32 kDetectedFileType = 1;
};

}  // namespace cux::movie
