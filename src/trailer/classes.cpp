#include "trailer/classes.h"

#include "trailer/app_data/app_data_parser.h"
#include "trailer/optional_data/optional_block_parser.h"

namespace cux {

ClassTable TrailerClasses() {
  using namespace trailer;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxOptionalBlockParser>(ClassId::OptionalBlockParser),
      PublicClass<CuxZRCAppDataParser>(ClassId::ZRCAppDataParser),
  };
  return kRows;
}

}  // namespace cux
