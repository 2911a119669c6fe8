/*
 * Pairs four parser classes with their class ids, in rows that are static and so outlive the call
 * that returns them.
 */
#include "zrw/classes.h"

#include "zrw/root/zrw_parser.h"

namespace cux {

ClassTable ZrwClasses() {
  using namespace zrw;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxZRWParser>(ClassId::ZRWParser),
      PublicClass<CuxOffsetTableBlockParser>(ClassId::OffsetTableBlockParser),
      PublicClass<CuxImagePropBlockParser>(ClassId::ImagePropBlockParser),
      PublicClass<CuxDeConfigurationBlockParser>(ClassId::DeConfigurationBlockParser),
  };
  return kRows;
}

}  // namespace cux
