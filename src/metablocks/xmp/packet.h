#pragma once

#include <optional>
#include <string>

#include "metablocks/xmp/node_copy.h"
#include "metablocks/xmp/toolkit.h"
#include "runtime/object/boundary.h"
#include "runtime/object/scope_guard.h"

namespace cux::metablocks::xmp {

/// A packet's properties together with its bytes. It keeps the bytes it came with until it is
/// edited; from then on it is serialised, and padded to its reserved size.
class Packet {
 public:
  /// A packet without properties.
  explicit Packet(u32 reserved_size = 0) : reserved_size_(reserved_size) {}
  /// Parses stored bytes, whose length becomes the reserved size.
  explicit Packet(std::string stored);
  /// A packet that counts as stored in the toolkit's formatted layout.
  explicit Packet(Model model);

  const Model& Properties() { return LoadedModel(); }

  std::string Serialized(Layout layout);
  /// The serialisation that takes the least room in a file.
  const std::string& Unpadded();
  const std::string& Written();
  u32 WrittenSize();

  /// From now on the packet is written as the toolkit serialises it, not as stored.
  void RewriteWhole();

  u32 ReservedSize() const { return reserved_size_; }
  /// Gives up the stored bytes and reserves `size`, or what the properties take if that is more.
  void Reserve(u32 size);
  /// After a save: the room that the packet was written with is now its own.
  void Settle();

  /// Runs `change(model)`, whole or not at all. If the packet then outgrows its reserved size, that
  /// grows by whole padding units, or stays when the unit is 0.
  template <class Change>
  void Edit(u32 padding_unit, Change&& change) {
    Model& model = LoadedModel();
    // A parse of the last good bytes would not give this model back: the toolkit normalises what
    // it reads, and the model knows more of the packet than its text says.
    ScopeGuard undo([this, before = DeepCopy(model)]() mutable { model_ = std::move(before); });
    change(model);
    Commit(padding_unit);
    undo.Dismiss();
  }

 private:
  Model& LoadedModel();
  void Commit(u32 padding_unit);
  /// A text of the properties without padding, and where padding goes in it.
  struct UnpaddedText {
    std::string text;
    std::size_t padding_at;
    /// The toolkit's, whose trailer calls the packet read-only.
    bool is_serialised;
  };
  /// Of the current properties, from the toolkit's serialisation of them.
  UnpaddedText UnpaddedOf(std::string serialised, bool edited);
  void Adopt(UnpaddedText unpadded);
  /// Whether edits go into the stored text, which then keeps all that they do not touch.
  bool Splices();
  /// The stored text with any edits in it, if that reads as the model does.
  std::optional<std::string> SplicedText(std::string_view serialised, bool edited);
  /// The toolkit lets some models come about whose serialisation it cannot parse, such as an alias
  /// to an item of what is no array. Writing that would lose every property.
  void RequireReadable();

  std::optional<Model> model_;
  /// The bytes as they were stored, in UTF-8; empty for a packet that is written as serialised.
  std::string stored_;
  // Each of these two is made from the model when it is needed and missing.
  std::string unpadded_;
  std::string written_;
  /// Where in the unpadded text padding goes; what follows is the trailer.
  std::size_t padding_at_ = 0;
  bool is_serialised_ = true;

  u32 reserved_size_;
  bool known_readable_ = false;
  /// Whether the properties have changed since the packet was stored.
  bool edited_ = false;
  /// Whether the stored text takes edits, once that is known.
  std::optional<bool> splices_;
};

}  // namespace cux::metablocks::xmp
