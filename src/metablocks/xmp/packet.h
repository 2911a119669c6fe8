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
  /// Parses stored bytes, whose length becomes the reserved size. `beside` as for Model; they count
  /// at each parse of the packet.
  explicit Packet(std::string stored, PropertyKeys beside = {});
  /// A packet that counts as stored in the toolkit's formatted layout.
  explicit Packet(Model model);

  const Model& Properties() { return LoadedModel(); }
  const PropertyKeys& Beside() const { return beside_; }
  /// Whether the properties have changed since the packet was made.
  bool IsEdited() const { return edited_; }

  std::string Serialized(Layout layout);
  /// The serialisation that takes the least room in a file.
  const std::string& Unpadded();
  const std::string& Written();
  u32 WrittenSize();

  u32 ReservedSize() const { return reserved_size_; }
  /// Gives up the stored bytes and reserves `size`, or what the properties take if that is more.
  void Reserve(u32 size);
  /// After a save: the room that the packet was written with is now its own.
  void Settle() { reserved_size_ = WrittenSize(); }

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
  /// The toolkit lets some models come about whose serialisation it cannot parse, such as an alias
  /// to an item of what is no array. Writing that would lose every property.
  void RequireReadable();

  std::optional<Model> model_;
  // Each of these two is made from the model when it is needed and missing.
  std::string unpadded_;
  std::string written_;

  PropertyKeys beside_;
  u32 reserved_size_;
  bool known_readable_ = false;
  bool edited_ = false;
};

}  // namespace cux::metablocks::xmp
