#pragma once

#include "cux/unknown.h"
#include "runtime/types.h"

namespace cux::zr3 {

/// Which directory the TIFF data of a box begins with.
enum class ZRXTiffKind : u32 { Ifd0 = 0, Exif = 1, MakerNote = 2, Gps = 3 };

struct CuxZRXTiffParser_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("8C48B246-3F40-6E4A-8311-E0906026F39B");

  /// Takes any value; one that is no kind fails when the first directory is made.
  virtual Result SetTiffKind(ZRXTiffKind kind) = 0;
};

}  // namespace cux::zr3
