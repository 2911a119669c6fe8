#pragma once

#include "cux/path.h"
#include "cux/variant.h"

namespace cux::zr3 {

enum class Operation { Get, Set, Remove, Names, NamesEx, Exists };

/// A client's request on its way down the tree. Exists is answered by ResultOk for yes and by
/// ParseResultNotFound for no.
struct Request {
  Operation operation;
  CuxPathBlockList_i* path;
  CuxVariant_i* value;  ///< Null for Remove and Exists only.

  bool Is(Operation other) const { return operation == other; }
  bool IsEdit() const { return Is(Operation::Set) || Is(Operation::Remove); }
  bool IsListing() const { return Is(Operation::Names) || Is(Operation::NamesEx); }
};

}  // namespace cux::zr3
