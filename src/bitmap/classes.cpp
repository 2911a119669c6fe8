#include "bitmap/classes.h"

#include "bitmap/bitmap_parser.h"
#include "bitmap/info_parser.h"

namespace cux {

ClassTable BitmapClasses() {
  using namespace bitmap;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxBitmapParser>(ClassId::BitmapParser),
      PublicClass<CuxBitmapHeaderParser>(ClassId::BitmapHeaderParser),
      PublicClass<CuxBitmapInfoOS2Parser>(ClassId::BitmapInfoOS2Parser),
      PublicClass<CuxBitmapInfoWindowsParser>(ClassId::BitmapInfoWindowsParser),
  };
  return kRows;
}

}  // namespace cux
