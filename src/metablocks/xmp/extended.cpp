#include "metablocks/xmp/extended.h"

#include "metablocks/xmp/language_pairs.h"

namespace cux::metablocks::xmp {
namespace {

constexpr std::string_view kAnnouncement = "xmpNote:HasExtendedXMP";

void AddMovable(const Model& model, const std::vector<Child>& children,
                std::vector<Address>& nodes) {
  for (const Child& child : children) {
    if (child.node.Is(kQualifier) || child.address.path == kAnnouncement) continue;
    if (child.node.Is(kStruct)) AddMovable(model, model.Children(child.address), nodes);
    nodes.push_back(child.address);
  }
}

}  // namespace

std::vector<Address> NodesToMove(Packet& packet, u32 limit) {
  if (packet.Unpadded().size() < limit) return {};
  std::vector<Address> nodes;
  AddMovable(packet.Properties(), packet.Properties().Properties(), nodes);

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
