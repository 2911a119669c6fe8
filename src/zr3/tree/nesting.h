#pragma once

#include "runtime/types.h"

namespace cux::zr3 {

class CuxZRXNodeImplBase;

/// Where in a tree a node lies.
struct Nesting {
  u32 depth = 0;          ///< The number of boxes around it.
  bool on_trial = false;  ///< The tree is a copy on which an edit is tried.
  /// The box list of the whole file; null in a copy.
  CuxZRXNodeImplBase* file = nullptr;

  Nesting Deeper() const { return {depth + 1, on_trial, file}; }
};

}  // namespace cux::zr3
