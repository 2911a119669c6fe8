#include "raw1/classes.h"

#include "raw1/zrw_parser.h"

namespace cux {

ClassTable Raw1Classes() {
  static constexpr ClassRow kRows[] = {
      PublicClass<heap::CuxZRWParser>(ClassId::ZRWParser),
      PublicClass<heap::CuxOffsetTableBlockParser>(ClassId::OffsetTableBlockParser),
      PublicClass<heap::CuxImagePropBlockParser>(ClassId::ImagePropBlockParser),
      PublicClass<heap::CuxDeConfigurationBlockParser>(ClassId::DeConfigurationBlockParser),
  };
  return kRows;
}

}  // namespace cux
