#include "runtime/io/work_stream.h"

#include "runtime/streams/memory_stream.h"
#include "runtime/streams/temporary_file_stream.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

constexpr u64 kDefaultThreshold = 200 << 20;

u64 ThresholdOf(CuxVariant_i* setting) {
  if (!setting) return kDefaultThreshold;
  const bool is_long = ShapeOf(*setting).type == VariantType::Long;
  return IntegerOf(*setting, is_long ? VariantType::Long : VariantType::ULongLong);
}

}  // namespace

WorkStreamKind ChooseWorkStreamKind(u64 size, CuxVariant_i* threshold) {
  return size < ThresholdOf(threshold) ? WorkStreamKind::Memory : WorkStreamKind::TemporaryFile;
}

Ref<CuxStream_i> CreateWorkStream(WorkStreamKind kind, u64 size) {
  if (kind == WorkStreamKind::Memory) {
    // The store starts empty, as one in a temporary file does, and its writer fills it from the
    // start; the room is taken at once.
    Ref<CuxMemoryStream> memory = MakeObject<CuxMemoryStream>();
    Check(memory->SetChunkSize(0));
    memory->Reserve(size);
    return memory;
  }
  Ref<CuxTemporaryFileStream> file = MakeObject<CuxTemporaryFileStream>();
  Check(file->OpenUnnamed());
  return file;
}

}  // namespace cux
