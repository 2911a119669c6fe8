/*
 * Lists the classes of the framework by id, two as public and the modification status as internal.
 */
#include "paths/classes.h"

#include "paths/changes/modification_status.h"
#include "paths/factory/parse_factory.h"
#include "paths/parsers/binary_block_parser.h"

namespace cux {

ClassTable FrameworkClasses() {
  // Static, so the rows outlive the call for a table that refers to them.
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxBaseParseFactory>(ClassId::BaseParseFactory),
      PublicClass<CuxBinaryBlockParser>(ClassId::BinaryBlockParser),
      InternalClass<CuxModificationStatus>(ClassId::ModificationStatus),
  };
  return kRows;
}

}  // namespace cux
