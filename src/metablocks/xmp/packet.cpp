#include "metablocks/xmp/packet.h"

#include <algorithm>

#include "metablocks/xmp/language_pairs.h"
#include "metablocks/xmp/packet_scan.h"
#include "runtime/object/boundary.h"

namespace cux::metablocks::xmp {
namespace {

/// As long as the read-only trailer, which it replaces.
constexpr std::string_view kWritableTrailer = "<?xpacket end=\"w\"?>";
/// A hundred spaces and a line feed.
constexpr std::size_t kPaddingLineLength = 101;

std::string Padded(std::string_view unpadded, std::size_t size) {
  const std::size_t padding_start = unpadded.size() - kWritableTrailer.size();
  const std::size_t padding = size - unpadded.size();
  std::string packet;
  packet.reserve(size);
  packet.append(unpadded.substr(0, padding_start)).append(padding, ' ').append(kWritableTrailer);
  for (std::size_t end = kPaddingLineLength; end < padding; end += kPaddingLineLength) {
    packet[padding_start + end - 1] = '\n';
  }
  return packet;
}

/// The x:xmpmeta element is optional, yet without it the toolkit's C interface finds no properties
/// and reports no error. An edit would then write the packet without them.
Model Parsed(std::string_view packet, const PropertyKeys& beside) {
  Model model = ParseKeepingLanguages(packet, beside);
  if (!model.IsEmpty()) return model;
  const std::optional<std::string> wrapped = WithMetadataElement(packet);
  if (wrapped) return ParseKeepingLanguages(*wrapped, beside);
  return model;
}

}  // namespace

Packet::Packet(std::string stored, PropertyKeys beside)
    : written_(std::move(stored)),
      beside_(std::move(beside)),
      reserved_size_(Narrow<u32>(written_.size())) {
  Require(!NestsTooDeeply(written_), ParseResultBadData);
  model_ = Parsed(written_, beside_);
}

Packet::Packet(Model model)
    : model_(std::move(model)),
      written_(SerializeKeepingLanguages(*model_, Layout::Formatted)),
      reserved_size_(Narrow<u32>(written_.size())) {}

Model& Packet::LoadedModel() {
  // A packet without properties meets the toolkit on its first use.
  if (!model_) model_.emplace();
  return *model_;
}

std::string Packet::Serialized(Layout layout) {
  return SerializeKeepingLanguages(LoadedModel(), layout);
}

const std::string& Packet::Unpadded() {
  if (unpadded_.empty()) unpadded_ = Serialized(Layout::Unpadded);
  return unpadded_;
}

void Packet::RequireReadable() {
  if (known_readable_) return;
  const Model read_back(Unpadded(), beside_);
  known_readable_ = true;
}

const std::string& Packet::Written() {
  if (!written_.empty()) return written_;
  RequireReadable();
  if (unpadded_.size() >= reserved_size_) return unpadded_;
  written_ = Padded(unpadded_, reserved_size_);
  return written_;
}

u32 Packet::WrittenSize() {
  return written_.empty() ? std::max(Narrow<u32>(Unpadded().size()), reserved_size_)
                          : reserved_size_;
}

void Packet::Reserve(u32 size) {
  reserved_size_ = std::max(Narrow<u32>(Unpadded().size()), size);
  written_.clear();
}

void Packet::Commit(u32 padding_unit) {
  std::string unpadded = Serialized(Layout::Unpadded);
  Require(!NestsTooDeeply(unpadded), ParseResultBadData);
  const u32 size = Narrow<u32>(unpadded.size());
  if (padding_unit != 0 && size > reserved_size_) {
    const u64 units = (size - reserved_size_) / padding_unit + 1;
    reserved_size_ = Narrow<u32>(reserved_size_ + units * padding_unit);
  }
  unpadded_ = std::move(unpadded);
  known_readable_ = false;
  edited_ = true;
  written_.clear();
}

}  // namespace cux::metablocks::xmp
