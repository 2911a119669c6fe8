#pragma once

#include "tiff/directories/ifd_block_parser.h"
#include "tiff/roots/tiff_parser.h"
#include "zr3/hosted/tiff_kind.h"

// A ZR3 file keeps IFD0, the Exif IFD, the maker note and the GPS IFD each as TIFF data of its own.
// So all four are plain image directories, which differ only in the interface that they answer.

namespace cux::zr3 {

class CuxZRXTiffParser : public Extended<tiff::CuxTIFFParser, CuxZRXTiffParser_i> {
 public:
  Result SetTiffKind(ZRXTiffKind kind) override;

 protected:
  Ref<Block> CreateIfdParser() override;

 private:
  ZRXTiffKind tiff_kind_ = ZRXTiffKind::Ifd0;
};

class CuxZRXIfdParser : public tiff::DirectoryClass<CuxZRXIfdParser, tiff::CuxIFDBlockParser> {};

class CuxZRXExifParser : public tiff::DirectoryClass<CuxZRXExifParser, tiff::CuxIFDBlockParser,
                                                     tiff::CuxBaseExifBlockParsePrivate_i> {
 public:
  Result SetOwnMakerNote(u8 /*flag*/) override { return ResultOk; }
  Result SetFlag2(u8 /*flag*/) override { return ResultOk; }
};

class CuxZRXMakernoteParser
    : public tiff::DirectoryClass<CuxZRXMakernoteParser, tiff::CuxIFDBlockParser,
                                  tiff::CuxBaseMakerNoteBlockParsePrivate_i> {
 public:
  Result SetOwnMaker(u8 /*flag*/) override { return ResultOk; }
  Result SetOffsetCorrection(u32 /*correction*/) override { return ResultOk; }
};

class CuxZRXGpsParser : public tiff::DirectoryClass<CuxZRXGpsParser, tiff::CuxIFDBlockParser,
                                                    tiff::CuxBaseGPSBlockParsePrivate_i> {};

}  // namespace cux::zr3
