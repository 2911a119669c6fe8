#include "metablocks/xmp/extended.h"

#include <algorithm>

#include "metablocks/xmp/language_pairs.h"

namespace cux::metablocks::xmp {
namespace {

constexpr std::string_view kAnnouncement = "xmpNote:HasExtendedXMP";
constexpr std::size_t kNoStruct = static_cast<std::size_t>(-1);

bool IsMovable(const Child& child) {
  return !child.node.Is(kQualifier) && child.address.path != kAnnouncement;
}

/// Roughly what the node takes in a packet: its names and texts, and those of all below it.
u64 WeightOf(const Model& model, const Child& node) {
  u64 weight = node.name.size() + node.node.value.size();
  if (node.node.Form() == kSimple && !node.node.Is(kHasQualifiers)) return weight;
  for (const Child& child : model.Children(node.address)) weight += WeightOf(model, child);
  return weight;
}

/// The nodes that can move one by one. A struct moves as its fields, and then itself once it has
/// none left; a struct without fields moves like a simple property.
class Movables {
 public:
  explicit Movables(const Model& model) : model_(model) { Add(model.Properties(), kNoStruct); }

  /// The heaviest first, so that the standard packet keeps as many properties as it can.
  std::vector<Address> HeaviestFirst() {
    std::ranges::stable_sort(leaves_, std::ranges::greater(), &Leaf::weight);
    std::vector<Address> order;
    order.reserve(leaves_.size() + structs_.size());
    for (Leaf& leaf : leaves_) {
      order.push_back(std::move(leaf.address));
      // Its structs follow as soon as the last of their fields has moved.
      for (std::size_t at = leaf.parent; at != kNoStruct && --structs_[at].fields_left == 0;
           at = structs_[at].parent) {
        order.push_back(std::move(structs_[at].address));
      }
    }
    return order;
  }

 private:
  struct Leaf {
    Address address;
    u64 weight;
    std::size_t parent;
  };
  struct Struct {
    Address address;
    std::size_t fields_left;
    std::size_t parent;
  };

  /// Returns how many of `children` move.
  std::size_t Add(const std::vector<Child>& children, std::size_t parent) {
    std::size_t count = 0;
    for (const Child& child : children) {
      // Apart, an alias and what it stands for would be merged again by a reader of the packet.
      if (!IsMovable(child) ||
          (parent == kNoStruct && model_.StandsBesideAnotherName(child.address))) {
        continue;
      }
      ++count;
      if (child.node.Is(kStruct)) {
        const std::size_t at = structs_.size();
        structs_.push_back({child.address, 0, parent});
        const std::size_t fields = Add(model_.Children(child.address), at);
        if (fields != 0) {
          structs_[at].fields_left = fields;
          continue;
        }
        structs_.pop_back();
      }
      leaves_.push_back({child.address, WeightOf(model_, child), parent});
    }
    return count;
  }

  const Model& model_;
  std::vector<Leaf> leaves_;
  std::vector<Struct> structs_;
};

}  // namespace

std::vector<Address> NodesToMove(Packet& packet, u32 limit) {
  if (packet.Unpadded().size() < limit) return {};
  std::vector<Address> nodes = Movables(packet.Properties()).HeaviestFirst();

  // Only a serialisation tells a size, so the count is found by bisection.
  std::size_t too_few = 0;
  std::size_t enough = nodes.size();
  std::string too_large = packet.Unpadded();
  while (enough - too_few > 1) {
    const std::size_t count = too_few + (enough - too_few) / 2;
    Model trial = ParseKeepingLanguages(too_large);
    for (std::size_t i = too_few; i < count; ++i) trial.Delete(nodes[i]);
    std::string rest = SerializeKeepingLanguages(trial, Layout::Unpadded);
    if (rest.size() < limit) {
      enough = count;
    } else {
      too_few = count;
      too_large = std::move(rest);
    }
  }
  nodes.resize(enough);
  return nodes;
}

}  // namespace cux::metablocks::xmp
