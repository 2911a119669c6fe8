#pragma once

#include <memory>

#include "paths/model/path_step.h"
#include "paths/vocabulary/zr3_keys.h"
#include "zr3/tree/range.h"
#include "zr3/tree/request.h"

namespace cux::zr3 {

/// Anything in the tree of a ZR3 file. The defaults are those of bytes that never change.
///
/// No write alters a node. A save over the source drops the whole tree instead, which is then read
/// again as far as it is used; so there are no positions to keep up to date.
class CuxZRXNodeImplBase {
 public:
  explicit CuxZRXNodeImplBase(const Range& range) : range_(range) {}
  CuxZRXNodeImplBase(const CuxZRXNodeImplBase&) = delete;
  CuxZRXNodeImplBase& operator=(const CuxZRXNodeImplBase&) = delete;
  virtual ~CuxZRXNodeImplBase() = default;

  const Range& Stored() const { return range_; }

  /// Answers a request whose element `step` has selected this node.
  virtual Result Serve(const Request& request, const PathStep& step) = 0;

  virtual void LoadAll() {}
  /// Whether a box at any depth inside has this type, or may have it.
  virtual bool HoldsBox(u32 /*type*/) { return false; }

  /// Whether the node, with its edits, can do with the bytes that it has.
  virtual bool CanWriteInPlace() { return true; }
  /// Writes the edits into a stream that has the layout of the source.
  virtual void WriteInPlace(CuxStream_i& /*target*/) {}

  /// The number of bytes that WriteTo writes.
  virtual u64 GetSize() { return range_.length; }
  /// Writes the node anew at the target's position.
  virtual void WriteTo(CuxStream_i& target) { range_.CopyTo(target); }

 protected:
  const Range range_;
};

using Node = CuxZRXNodeImplBase;
using NodePtr = std::unique_ptr<Node>;

/// Writes a node and returns its length, which must be the one that it has announced.
u64 WriteChecked(Node& node, CuxStream_i& target);

}  // namespace cux::zr3
