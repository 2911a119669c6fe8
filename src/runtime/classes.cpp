#include "runtime/classes.h"

#include "runtime/streams/file_stream.h"
#include "runtime/streams/mapped_file_stream.h"
#include "runtime/streams/memory_stream.h"
#include "runtime/streams/offset_stream.h"
#include "runtime/streams/temporary_file_stream.h"
#include "runtime/value/variant.h"

namespace cux {

ClassTable RuntimeClasses() {
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxVariant>(ClassId::Variant),
      PublicClass<CuxMemoryStream>(ClassId::MemoryStream),
      PublicClass<CuxFileStream>(ClassId::FileStream),
      PublicClass<CuxTemporaryFileStream>(ClassId::TemporaryFileStream),
      PublicClass<CuxMemoryMappedFileStream>(ClassId::MemoryMappedFileStream),
      InternalClass<CuxOffsetStream>(ClassId::OffsetStream),
  };
  return kRows;
}

}  // namespace cux
