#include "cux/exports.h"

#include "runtime/object/class_table.h"

namespace cux {

Result CreateObject(const GUID& class_id, const GUID& iid, void** out) {
  return CreatePublicClassInstance(class_id, iid, out);
}

u32 GetLivingObjectCount() { return uxCOMNs::LivingObjects.Total(); }

}  // namespace cux
