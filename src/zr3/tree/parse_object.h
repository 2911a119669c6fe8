#pragma once

#include <span>
#include <string>
#include <vector>

#include "zr3/tree/node.h"

namespace cux::zr3 {

/// A node with children, which takes the next element of the path to choose one.
class CuxZRXParseImplBase : public Node {
 public:
  using Node::Node;

  Result Serve(const Request& request, const PathStep& step) final;
  /// Answers a request from the cursor of its path on.
  Result ServePath(const Request& request);

 protected:
  virtual std::vector<std::u16string> GetChildNames() = 0;
  /// Hands the request to the child that `step` names.
  virtual Result WalkPath(const Request& request, const PathStep& step) = 0;
};

/// A node whose children are told apart by key and occurrence. A field list may present the
/// children of such a node as its own, so the occurrence is passed apart from the path.
class CuxZRXParseImplChild : public CuxZRXParseImplBase {
 public:
  using CuxZRXParseImplBase::CuxZRXParseImplBase;

  /// Appends the key of each child, in file order.
  virtual void ListKeys(std::vector<u32>& keys) = 0;
  /// The number of children with this key. Counting may stop once it is above `occurrence`.
  virtual u64 CountChildren(u32 key, u64 occurrence) = 0;
  /// Hands the request to a child that CountChildren has counted.
  virtual Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) = 0;

 private:
  std::vector<std::u16string> GetChildNames() final;
  Result WalkPath(const Request& request, const PathStep& step) final;
};

std::u16string NameOf(u32 key);

/// Answers a listing. An empty one is refused as the variant refuses an empty text array.
Result AnswerNames(const Request& request, std::span<const std::u16string> names);

}  // namespace cux::zr3
