#pragma once

#include <cstdint>

#include "cux/guid.h"
#include "cux/result.h"

namespace cux {

/// The root of every interface.
///
/// Clients in other languages call operations by slot number, so the order of the virtual
/// functions of an interface never changes. Each interface names its id, `kIid`, and the interface
/// it continues, `Extends`. An operation that hands out an interface has added a reference for the
/// receiver. References may be added and released on any thread; apart from that, an object serves
/// one thread at a time.
struct CuxUnknown_i {
  static constexpr GUID kIid = MakeGuid("01050920-0000-0000-0000-000000000001");

  /// Hands out another interface of this object, or null and ResultNoInterface. `*out` should be
  /// null on entry: some classes refuse anything else with ResultNullArgument.
  virtual Result QueryInterface(const GUID& iid, void** out) = 0;
  /// Adds a reference and returns the new count.
  virtual std::uint32_t AddRef() = 0;
  /// Drops a reference and returns the new count; at 0 the object is gone.
  virtual std::uint32_t Release() = 0;

 protected:
  ~CuxUnknown_i() = default;
};

}  // namespace cux
