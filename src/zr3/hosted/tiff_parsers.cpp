/*
 * Makes the first directory of a box's TIFF data, with a class chosen by the kind, which therefore
 * has to be set before that directory is made.
 */
#include "zr3/hosted/tiff_parsers.h"

#include "runtime/object/internal_class_ids.h"

namespace cux::zr3 {

Result CuxZRXTiffParser::SetTiffKind(ZRXTiffKind kind) {
  tiff_kind_ = kind;
  return ResultOk;
}

Ref<Block> CuxZRXTiffParser::CreateIfdParser() {
  switch (tiff_kind_) {
    case ZRXTiffKind::Ifd0:
      return NewChild(ClassId::ZRXIfdParser);
    case ZRXTiffKind::Exif:
      return NewChild(ClassId::ZRXExifParser);
    case ZRXTiffKind::MakerNote:
      return NewChild(ClassId::ZRXMakernoteParser);
    case ZRXTiffKind::Gps:
      return NewChild(ClassId::ZRXGpsParser);
  }
  // Reached by numbers outside the enumeration, which SetTiffKind stores unchecked.
  Fail(ParseResultFailed);
}

}  // namespace cux::zr3
