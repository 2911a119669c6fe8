#pragma once

#include <cstdint>

#include "cux/guid.h"
#include "cux/ref.h"
#include "cux/result.h"

namespace cux {

extern "C" {

/// Makes an object of a public class (cux/class_ids.h) and hands out its interface `iid`. Fails
/// with ResultClassNotAvailable, ResultNoInterface or ResultOutOfMemory.
[[gnu::visibility("default")]] Result CreateObject(const GUID& class_id, const GUID& iid,
                                                   void** out);

/// How many of the library's objects are alive; 0 once a client has released all it was given.
[[gnu::visibility("default")]] std::uint32_t GetLivingObjectCount();
}

/// CreateObject into a counted pointer.
template <class Interface>
Result Create(const GUID& class_id, Ref<Interface>& out) {
  return CreateObject(class_id, Interface::kIid, out.PutVoid());
}

}  // namespace cux
