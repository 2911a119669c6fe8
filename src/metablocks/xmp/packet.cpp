#include "metablocks/xmp/packet.h"

#include <algorithm>

#include "metablocks/xmp/language_pairs.h"
#include "metablocks/xmp/packet_scan.h"
#include "metablocks/xmp/packet_splice.h"
#include "runtime/object/boundary.h"

namespace cux::metablocks::xmp {
namespace {

/// As long as the read-only trailer, which it replaces.
constexpr std::string_view kWritableTrailer = "<?xpacket end=\"w\"?>";
/// A hundred spaces and a line feed.
constexpr std::size_t kPaddingLineLength = 101;

/// Padding at `padding_start`, in front of `tail`.
std::string Padded(std::string_view unpadded, std::size_t padding_start, std::string_view tail,
                   std::size_t size) {
  const std::size_t padding = size - unpadded.size();
  std::string packet;
  packet.reserve(size);
  packet.append(unpadded.substr(0, padding_start)).append(padding, ' ').append(tail);
  for (std::size_t end = kPaddingLineLength; end < padding; end += kPaddingLineLength) {
    packet[padding_start + end - 1] = '\n';
  }
  return packet;
}

/// The x:xmpmeta element is optional, yet without it the toolkit's C interface finds no properties
/// and reports no error. An edit would then write the packet without them.
Model Parsed(std::string_view packet) {
  Model model = ParseKeepingLanguages(packet);
  if (!model.IsEmpty()) return model;
  const std::optional<std::string> wrapped = WithMetadataElement(packet);
  if (wrapped) return ParseKeepingLanguages(*wrapped);
  return model;
}

}  // namespace

Packet::Packet(std::string stored)
    : stored_(stored), written_(std::move(stored)), reserved_size_(Narrow<u32>(written_.size())) {
  Require(!NestsTooDeeply(written_), ParseResultBadData);
  model_ = Parsed(written_);
}

Packet::Packet(Model model)
    : model_(std::move(model)),
      written_(SerializeKeepingLanguages(*model_, Layout::Formatted)),
      reserved_size_(Narrow<u32>(written_.size())) {
  stored_ = written_;
}

void Packet::RewriteWhole() {
  stored_.clear();
  splices_ = false;
  if (!is_serialised_) unpadded_.clear();
  written_.clear();
}

Model& Packet::LoadedModel() {
  // A packet without properties meets the toolkit on its first use.
  if (!model_) model_.emplace();
  return *model_;
}

std::string Packet::Serialized(Layout layout) {
  return SerializeKeepingLanguages(LoadedModel(), layout);
}

const std::string& Packet::Unpadded() {
  if (unpadded_.empty()) {
    Adopt(
        UnpaddedOf(edited_ || !Splices() ? Serialized(Layout::Unpadded) : std::string(), edited_));
  }
  return unpadded_;
}

bool Packet::Splices() {
  // A packet whose encoding the toolkit repairs is written in UTF-8 throughout.
  if (!splices_) {
    splices_ = !stored_.empty() && IsUtf8Packet(stored_) && !LoadedModel().IsRepaired();
  }
  return *splices_;
}

std::optional<std::string> Packet::SplicedText(std::string_view serialised, bool edited) {
  if (!Splices()) return std::nullopt;
  if (!edited) return stored_;
  std::optional<std::string> text = Spliced(stored_, serialised, LoadedModel());
  if (!text) return std::nullopt;
  // The edits must have gone where the toolkit reads them: it finds the same properties.
  const auto names = [](const Model& model) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (Child& property : model.Properties()) {
      keys.emplace_back(std::move(property.address.uri), std::move(property.name));
    }
    std::ranges::sort(keys);
    return keys;
  };
  std::optional<Model> read_back;
  const Result parsed = ParserBoundary([&] { read_back.emplace(Parsed(*text)); });
  if (!IsContentFailure(parsed)) Check(parsed);
  if (!read_back || names(*read_back) != names(LoadedModel())) return std::nullopt;
  return text;
}

Packet::UnpaddedText Packet::UnpaddedOf(std::string serialised, bool edited) {
  if (std::optional<std::string> text = SplicedText(serialised, edited)) {
    const PaddingPlace padding = PaddingOf(*text);
    text->erase(padding.at, padding.end - padding.at);
    return {std::move(*text), padding.at, false};
  }
  const std::size_t padding_at = serialised.size() - kWritableTrailer.size();
  return {std::move(serialised), padding_at, true};
}

void Packet::Adopt(UnpaddedText unpadded) {
  unpadded_ = std::move(unpadded.text);
  padding_at_ = unpadded.padding_at;
  is_serialised_ = unpadded.is_serialised;
  // A text that is not the toolkit's has been read back already.
  known_readable_ = !is_serialised_;
}

void Packet::RequireReadable() {
  if (known_readable_) return;
  const Model read_back(Unpadded());
  known_readable_ = true;
}

const std::string& Packet::Written() {
  if (!written_.empty()) return written_;
  RequireReadable();
  if (unpadded_.size() >= reserved_size_) return unpadded_;
  const std::string_view tail =
      is_serialised_ ? kWritableTrailer : std::string_view(unpadded_).substr(padding_at_);
  written_ = Padded(unpadded_, padding_at_, tail, reserved_size_);
  return written_;
}

u32 Packet::WrittenSize() {
  return written_.empty() ? std::max(Narrow<u32>(Unpadded().size()), reserved_size_)
                          : reserved_size_;
}

void Packet::Settle() {
  reserved_size_ = WrittenSize();
  // What was written is what the next edit splices into.
  stored_ = Written();
  splices_.reset();
  written_ = stored_;
  edited_ = false;
  if (model_) model_->SetTouched({});
}

void Packet::Reserve(u32 size) {
  reserved_size_ = std::max(Narrow<u32>(Unpadded().size()), size);
  written_.clear();
}

void Packet::Commit(u32 padding_unit) {
  std::string serialised = Serialized(Layout::Unpadded);
  Require(!NestsTooDeeply(serialised), ParseResultBadData);
  UnpaddedText unpadded = UnpaddedOf(std::move(serialised), true);
  const u32 size = Narrow<u32>(unpadded.text.size());
  u32 reserved_size = reserved_size_;
  if (padding_unit != 0 && size > reserved_size) {
    const u64 units = (size - reserved_size) / padding_unit + 1;
    reserved_size = Narrow<u32>(reserved_size + units * padding_unit);
  }
  Adopt(std::move(unpadded));
  reserved_size_ = reserved_size;
  edited_ = true;
  written_.clear();
}

}  // namespace cux::metablocks::xmp
