#pragma once

#include <optional>

#include "zr3/tree/node.h"

// The values of a ZR3 file. Each is read from the stream whenever it is asked for.

namespace cux::zr3 {

/// A read-only value without children.
class CuxZRXNodeImplLeaf : public Node {
 public:
  using Node::Node;

  Result Serve(const Request& request, const PathStep& step) override;

 protected:
  /// Whether the path ends at the whole value.
  static bool EndsHere(const PathStep& step);

 private:
  virtual Result GetValue(CuxVariant_i& out) = 0;
};

/// Bytes that are not interpreted.
class CuxZRXBinaryNode : public CuxZRXNodeImplLeaf {
 public:
  using CuxZRXNodeImplLeaf::CuxZRXNodeImplLeaf;

 private:
  Result GetValue(CuxVariant_i& out) override;
};

/// The payload of 'mdat', which is too large to be a value.
class CuxZRXMediaDataNode : public CuxZRXBinaryNode {
 public:
  using CuxZRXBinaryNode::CuxZRXBinaryNode;

  Result Serve(const Request& request, const PathStep& step) override;
};

/// A big-endian number. It may be narrower than its type.
class CuxZRXPrimitiveNode : public CuxZRXNodeImplLeaf {
 public:
  CuxZRXPrimitiveNode(const Range& range, VariantType type)
      : CuxZRXNodeImplLeaf(range), type_(type) {}

 private:
  Result GetValue(CuxVariant_i& out) override;

  VariantType type_;
};

/// Big-endian numbers. Single elements exist, but only the whole array can be read.
class CuxZRXArrayNode : public CuxZRXNodeImplLeaf {
 public:
  CuxZRXArrayNode(const Range& range, VariantType type) : CuxZRXNodeImplLeaf(range), type_(type) {}

  Result Serve(const Request& request, const PathStep& step) override;

 private:
  Result GetValue(CuxVariant_i& out) override;
  bool HasElements(const std::vector<u32>& indexes) const;

  VariantType type_;
};

/// The 32-bit length of another field, which is written as long as that field then is.
class CuxZRXLengthNode : public CuxZRXPrimitiveNode {
 public:
  CuxZRXLengthNode(const Range& range, Node& measured)
      : CuxZRXPrimitiveNode(range, VariantType::Long), measured_(measured) {}

  void WriteTo(CuxStream_i& target) override;

 private:
  Node& measured_;
};

/// ANSI text that ends at a NUL or with its field.
class CuxZRXStringNode : public CuxZRXNodeImplLeaf {
 public:
  using CuxZRXNodeImplLeaf::CuxZRXNodeImplLeaf;

 private:
  Result GetValue(CuxVariant_i& out) override;
};

/// A text that can be replaced. It is written as UTF-8, and reads as before until it is saved; so
/// it is read as UTF-8 where its bytes are that.
class CuxZRXStringNodeEx : public CuxZRXStringNode {
 public:
  using CuxZRXStringNode::CuxZRXStringNode;

  Result Serve(const Request& request, const PathStep& step) override;
  void WriteInPlace(CuxStream_i& target) override;
  void WriteTo(CuxStream_i& target) override;

 private:
  Result GetValue(CuxVariant_i& out) override;

  /// As wide as the field.
  std::optional<std::string> replacement_;
};

}  // namespace cux::zr3
