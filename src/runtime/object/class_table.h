#pragma once

#include <span>

#include "cux/class_ids.h"
#include "runtime/object/component.h"
#include "runtime/object/internal_class_ids.h"

namespace cux {

enum class Visibility { Public, Internal };

struct ClassRow {
  GUID class_id;
  Result (*create)(const GUID& iid, void** out);
  Visibility visibility;
};

/// The rows that one folder hands to the module.
using ClassTable = std::span<const ClassRow>;

template <class T>
constexpr ClassRow PublicClass(const GUID& class_id) {
  return {class_id, &ClassCreator<T>, Visibility::Public};
}

template <class T>
constexpr ClassRow InternalClass(const GUID& class_id) {
  return {class_id, &ClassCreator<T>, Visibility::Internal};
}

// The module, which alone knows every folder's rows, defines these two.

/// Creates a public class; any other id gives ResultClassNotAvailable and leaves `*out` alone.
Result CreatePublicClassInstance(const GUID& class_id, const GUID& iid, void** out);
/// Creates a public or an internal class.
Result CreateClassInstance(const GUID& class_id, const GUID& iid, void** out);

/// A new object of a class that lives in another folder.
template <class Interface>
Ref<Interface> NewInstance(const GUID& class_id) {
  Ref<Interface> object;
  Check(CreateClassInstance(class_id, Interface::kIid, object.PutVoid()));
  return object;
}

}  // namespace cux
