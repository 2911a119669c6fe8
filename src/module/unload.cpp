#include "metablocks/xmp/toolkit.h"
#include "runtime/object/managed_global.h"

namespace cux {
namespace {

// Unlike the destructor of a static object, this runs after the host's own static objects have
// released what they hold of ours, also when the library was loaded with dlopen.
[[gnu::destructor]] void Unload() {
  metablocks::xmp::TerminateXmpToolkitAtExit();
  DestroyManagedGlobals();
}

}  // namespace
}  // namespace cux
