#include "raw1/classes.h"

#include "raw1/root/zrw_parser.h"

namespace cux {

ClassTable Raw1Classes() {
  using namespace raw1;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxZRWParser>(ClassId::ZRWParser),
      PublicClass<CuxOffsetTableBlockParser>(ClassId::OffsetTableBlockParser),
      PublicClass<CuxImagePropBlockParser>(ClassId::ImagePropBlockParser),
      PublicClass<CuxDeConfigurationBlockParser>(ClassId::DeConfigurationBlockParser),
  };
  return kRows;
}

}  // namespace cux
