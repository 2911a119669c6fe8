#include "trailer/classes.h"

#include "trailer/app_data/app_data_parser.h"
#include "trailer/optional_block_parser.h"

namespace cux {

ClassTable TrailerClasses() {
  static constexpr ClassRow kRows[] = {
      PublicClass<trailer::CuxOptionalBlockParser>(ClassId::OptionalBlockParser),
      PublicClass<trailer::CuxZRCAppDataParser>(ClassId::ZRCAppDataParser),
  };
  return kRows;
}

}  // namespace cux
