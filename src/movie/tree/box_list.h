#pragma once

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
  void Append(Ref<BoxNode> node) { nodes_.push_back(std::move(node)); }
  /// Appends `node` as the stored box, unless something is wrong with that.
  Result Attach(Ref<BoxNode> node, CuxStream_i& stream, const BoxHeader& header);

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
  void TakeStatuses(Status& status) const;

  u64 Size() const;
  /// Whether no box has come, gone or changed its size.
  bool KeepsLayout() const;

  void Write(const Sink& sink) const;
  /// Patches the boxes that have changed, in a list that keeps its layout.
  void Patch(CuxStream_i& stream) const;
  void Forget(Drop how) const;

 private:
  Nodes nodes_;
};

}  // namespace cux::movie
