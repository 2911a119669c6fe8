#pragma once

#include <optional>
#include <vector>

#include "zr3/fields/bit_parser.h"
#include "zr3/fields/layout.h"
#include "zr3/tree/nesting.h"

namespace cux::zr3 {

/// A member of a field list.
struct ZRXChildRecord {
  NodePtr node;
  /// Means nothing for a group.
  u32 key = 0;
  /// The node again, if its children appear in its place.
  CuxZRXParseImplChild* group = nullptr;
  /// Always written as it is stored, so that it can be copied together with its neighbours.
  bool is_constant = false;
};

/// The first field with a key, which one must have.
ZRXChildRecord& FieldOf(std::span<ZRXChildRecord> fields, u32 key);

/// Lays fields over a range, one behind the other. A field that reaches beyond the range fails with
/// ParseResultBadFormat.
class ZRXFieldCursor {
 public:
  ZRXFieldCursor(const Range& range, Nesting nesting) : range_(range), nesting_(nesting) {}

  /// All the fields of a layout.
  std::vector<ZRXChildRecord> Parse(const Layout& layout) &&;

  u64 Used() const { return used_; }
  u64 Left() const { return range_.length - used_; }
  /// The bytes that a field of this size would have.
  Range Next(u64 size) const { return range_.Part(used_, size); }
  Range Rest() const { return Next(Left()); }
  Nesting Where() const { return nesting_; }

  /// The value of a number or bit field that has been added.
  u32 ReadBack(u32 key);
  /// Whether this is a full box of the version that has 64-bit times.
  bool IsWide();

  void Add(const FieldRow& row);
  void Add(std::span<const FieldRow> rows);
  /// A node made on Next or Rest.
  void Add(u32 key, NodePtr node);
  /// The same for a node whose length stands in the earlier field `length_key`.
  void AddMeasured(u32 key, NodePtr node, u32 length_key);
  /// A record whose fields are read when it is first used.
  void AddRecord(u32 key, const Layout& layout, u64 size);
  void AddRecords(u32 key, RecordRows rows, u32 count);

  /// A node whose children appear in its place.
  template <class Group, class... Args>
  Group& AddGroup(const Range& range, Args&&... args) {
    auto node = std::make_unique<Group>(range, std::forward<Args>(args)...);
    Group& group = *node;
    Append({.node = std::move(node), .group = &group});
    return group;
  }

 private:
  void AddPrefix(Prefix prefix);
  void AddConstant(u32 key, NodePtr node);
  void Append(ZRXChildRecord field);

  Range range_;
  Nesting nesting_;
  u64 used_ = 0;
  std::vector<ZRXChildRecord> fields_;
  std::vector<const CuxZRXBitParser*> bit_groups_;
  std::optional<bool> is_wide_;
};

/// The rest is a list of boxes.
void AddBoxes(ZRXFieldCursor& cursor);

}  // namespace cux::zr3
