#include "zr3/classes.h"

#include "zr3/hosted/tiff_parsers.h"
#include "zr3/root/zrx_parser.h"

namespace cux {

ClassTable Zr3Classes() {
  using namespace zr3;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxZRXParser>(ClassId::ZRXParser),
      InternalClass<CuxZRXTiffParser>(ClassId::ZRXTiffParser),
      InternalClass<CuxZRXIfdParser>(ClassId::ZRXIfdParser),
      InternalClass<CuxZRXExifParser>(ClassId::ZRXExifParser),
      InternalClass<CuxZRXMakernoteParser>(ClassId::ZRXMakernoteParser),
      InternalClass<CuxZRXGpsParser>(ClassId::ZRXGpsParser),
  };
  return kRows;
}

}  // namespace cux
