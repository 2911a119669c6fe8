#include "raw3/classes.h"

#include "raw3/hosted/tiff_parsers.h"
#include "raw3/zrx_parser.h"

namespace cux {

ClassTable Raw3Classes() {
  static constexpr ClassRow kRows[] = {
      PublicClass<raw3::CuxZRXParser>(ClassId::ZRXParser),
      InternalClass<raw3::CuxZRXTiffParser>(ClassId::ZRXTiffParser),
      InternalClass<raw3::CuxZRXIfdParser>(ClassId::ZRXIfdParser),
      InternalClass<raw3::CuxZRXExifParser>(ClassId::ZRXExifParser),
      InternalClass<raw3::CuxZRXMakernoteParser>(ClassId::ZRXMakernoteParser),
      InternalClass<raw3::CuxZRXGpsParser>(ClassId::ZRXGpsParser),
  };
  return kRows;
}

}  // namespace cux
