#include "bitmap/classes.h"
#include "jpeg/classes.h"
#include "metablocks/classes.h"
#include "movie/classes.h"
#include "paths/classes.h"
#include "raw1/classes.h"
#include "raw3/classes.h"
#include "runtime/classes.h"
#include "tiff/classes.h"
#include "trailer/classes.h"

namespace cux {
namespace {

/// The most asked for come first.
constexpr ClassTable (*kFolders[])() = {
    RuntimeClasses, FrameworkClasses, JpegClasses, TiffClasses, MetablockClasses,
    TrailerClasses, MovieClasses,     Raw3Classes, Raw1Classes, BitmapClasses,
};

const ClassRow* FindClass(const GUID& class_id) {
  for (const auto rows_of_folder : kFolders) {
    for (const ClassRow& row : rows_of_folder()) {
      if (row.class_id == class_id) return &row;
    }
  }
  return nullptr;
}

Result CreateFromRow(const ClassRow* row, const GUID& iid, void** out) {
  if (out == nullptr) return ResultNullArgument;
  return row ? row->create(iid, out) : ResultClassNotAvailable;
}

}  // namespace

Result CreatePublicClassInstance(const GUID& class_id, const GUID& iid, void** out) {
  const ClassRow* row = FindClass(class_id);
  return CreateFromRow(row && row->visibility == Visibility::Public ? row : nullptr, iid, out);
}

Result CreateClassInstance(const GUID& class_id, const GUID& iid, void** out) {
  return CreateFromRow(FindClass(class_id), iid, out);
}

}  // namespace cux
