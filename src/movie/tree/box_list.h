#pragma once

#include <map>
#include <string>
#include <vector>

#include "movie/tree/box_node.h"

namespace cux::movie {

/// Sibling boxes in file order. A removed box keeps its entry until the next save, but is not
/// found, named, counted or written.
class BoxList {
 public:
  using Nodes = std::vector<Ref<BoxNode>>;

  /// The removed ones too.
  const Nodes& All() const { return nodes_; }
  void Append(Ref<BoxNode> node);
  /// Puts `node` in front of the one at `position` of all.
  void Insert(std::size_t position, Ref<BoxNode> node);
  /// Appends `node` as the stored box, unless something is wrong with that.
  Result Attach(Ref<BoxNode> node, CuxStream_i& stream, const BoxHeader& header);

  /// Must precede whatever may remove a box or change its type. Up to then a lookup need not walk
  /// the list, so reading all its boxes is not quadratic.
  void ExpectEdits() { as_stored_ = false; }

  u32 Count() const;
  /// The box at a position among all types, or null.
  BoxNode* At(u32 position) const;
  /// The `occurrence`-th box of a type, or null.
  BoxNode* Find(u32 type, u32 occurrence = 0) const;
  BoxNode* Find(const PathStep& step) const { return Find(step.KeyValue(), step.Occurrence()); }
  /// "[0]ftyp", "[0]free", "[1]free" and so on.
  std::vector<std::u16string> Names() const;

  void Load() const;

  /// Those of all boxes joined.
  ChangeFlags Flags() const;
  bool Changed() const;
  void AddStatusesTo(Status& status) const;
  void TakeStatuses(Status& status);

  u64 Size() const;
  /// Whether no box has come, gone or changed its size.
  bool KeepsLayout() const;

  void Write(const Sink& sink) const;
  /// Patches the boxes that have changed, in a list that keeps its layout.
  void Patch(CuxStream_i& stream) const;
  void Forget(Drop how) const;

 private:
  using NodesByType = std::map<u32, std::vector<BoxNode*>>;

  const NodesByType& ByType() const;

  Nodes nodes_;
  bool as_stored_ = true;
  /// Empty until a long list is first searched.
  mutable NodesByType by_type_;
};

}  // namespace cux::movie
