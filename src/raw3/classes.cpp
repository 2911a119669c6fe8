#include "raw3/classes.h"

#include "raw3/hosted/tiff_parsers.h"
#include "raw3/root/zrx_parser.h"

namespace cux {

ClassTable Raw3Classes() {
  using namespace raw3;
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
