#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cux/result.h"
#include "metablocks/xmp/kept_apart.h"
#include "metablocks/xmp/packet_scan.h"
#include "runtime/types.h"

// The bridge to the XMP Toolkit. Texts are UTF-8, and its errors arrive as result codes.

namespace cux::metablocks::xmp {

/// Stops the toolkit if this library started it. Runs at unload.
void TerminateXmpToolkitAtExit() noexcept;

Result MapToolkitError(i32 error_id);

/// The toolkit's option bits of a node. Each form of array includes the bits of the one before.
enum NodeOption : u32 {
  kSimple = 0,
  kUri = 0x2,
  kHasQualifiers = 0x10,
  kQualifier = 0x20,
  kStruct = 0x100,
  kBag = 0x200,
  kSequence = 0x600,
  kAlternative = 0xE00,
  kAlternativeText = 0x1E00,
  kFormMask = kStruct | kAlternativeText,
  /// Of a set: the node first loses its form, children and qualifiers.
  kReplace = 0x20000000,
};

enum class Layout : u32 {
  Formatted = 0,     ///< Indented, in a wrapper with the toolkit's own padding.
  Bare = 0x810,      ///< The metadata element alone.
  Unpadded = 0x820,  ///< In a wrapper that calls the packet read-only.
};

/// Where a node is: the namespace of its top-level property, and a path in the toolkit's syntax.
struct Address {
  std::string uri;
  std::string path;

  Address Field(std::string_view qualified_name) const;
  Address Qualifier(std::string_view qualified_name) const;
  /// Items count from 1.
  Address Item(u32 number) const;
  Address Language(std::string_view language) const;
};

struct Node {
  std::string value;
  u32 options = kSimple;

  u32 Form() const { return options & kFormMask; }
  bool Is(NodeOption option) const { return (options & option) == option; }
};

/// A top-level property, field, item or qualifier.
struct Child {
  /// The qualified name; empty for an item.
  std::string name;
  Address address;
  Node node;
};

/// The URI of a prefix that the toolkit knows, by itself or from any packet parsed so far.
std::optional<std::string> GetNamespaceURI(const std::string& prefix);

/// The toolkit's tree of properties. An edit that fails may leave a part of its work behind.
class Model {
 public:
  /// No bytes give no properties.
  explicit Model(std::string_view packet = {});
  /// A model without properties that knows what this one knows of its packet: the declarations,
  /// the names kept apart and the name of the tree. The toolkit copies no model deeply, so a copy
  /// is this with each property copied into it, and then given the touched properties (SetTouched),
  /// which it does not count before.
  Model Hollow() const;

  // The toolkit names a namespace by the first prefix that any packet of the process gave it, and
  // makes up another prefix for a packet that binds the same one elsewhere. So a path's prefix
  // means what the toolkit knows it for by itself, whatever a packet binds it to; otherwise what
  // the packet declares, before what the toolkit has learnt from other packets.

  /// The URI of a prefix of a path.
  std::optional<std::string> NamespaceOf(std::string_view prefix) const;
  /// The namespace in which the toolkit holds a top-level property of `uri`: the masked one of an
  /// alias that the model holds apart, so that its path leads to it and not to what it stands for.
  std::string PropertyUri(std::string uri, std::string_view local_name) const;
  /// The name under which the toolkit's paths know a field or qualifier of the namespace.
  std::string ToolkitName(const std::string& uri, std::string_view local_name) const;
  /// A qualified name of the toolkit's, under the prefix that the packet declares for it.
  std::string PacketName(const std::string& toolkit_name) const;
  /// The packet's bindings that paths follow.
  const Namespaces& Declared() const { return declared_; }
  /// Takes these declarations before the packet's own.
  void Declare(const Namespaces& namespaces);
  /// Takes those of these declarations whose prefixes it does not declare.
  void DeclareMissing(const Namespaces& namespaces);
  /// The aliases that the toolkit holds apart from what they stand for.
  const std::vector<KeptName>& KeptNames() const { return kept_apart_; }
  /// Holds these apart as well, so that they can be set, or copied in from a model that holds them.
  void KeepNamesApart(const std::vector<KeptName>& names);
  /// Whether the model holds a top-level property and another name of the same one: an alias and
  /// what it stands for, or two aliases of one property.
  bool StandsBesideAnotherName(const Address& property) const;

  std::string SerializeToBuffer(Layout layout) const;

  /// A path that the toolkit cannot follow leads to nothing.
  std::optional<Node> Get(const Address& address) const;
  bool Has(const Address& address) const;
  u32 CountArrayItems(const Address& array) const;
  /// The text that suits `language` best.
  std::optional<std::string> GetLocalizedText(const Address& array,
                                              const std::string& language) const;

  bool IsEmpty() const;
  /// The top-level properties, namespace by namespace.
  std::vector<Child> Properties() const;
  /// A node's qualifiers, then its fields or items.
  std::vector<Child> Children(const Address& parent) const;

  /// Creates the node, and the structs and next items on the way to it. A struct or an array takes
  /// the empty value and its whole form, and loses the children that it had.
  void Set(const Address& address, const std::string& value, u32 options = kSimple);
  void InsertItemAfter(const Address& array, u32 number, const std::string& value);
  /// The toolkit keeps x-default and the items that equal it in step.
  void SetLocalizedText(const Address& array, const std::string& language, const std::string& text);
  void Delete(const Address& address);

  /// The top-level properties that edits have reached since the model was parsed, which may have
  /// changed. An edit that puts back what was there still counts.
  const PropertyKeys& Touched() const { return touched_; }
  /// From now on counts the properties that edits touch, from these on.
  void SetTouched(PropertyKeys touched) {
    touched_ = std::move(touched);
    counts_touches_ = true;
  }

  /// False as long as the model has never seen another language than x-default.
  bool MayBeMultilingual() const { return multilingual_; }
  /// Whether the toolkit was given the packet's bytes with stray ones repaired.
  bool IsRepaired() const { return repaired_; }
  /// How many edits were begun.
  u64 Revision() const { return revision_; }

 private:
  struct Free {
    void operator()(void* handle) const;
  };

  /// A text that the toolkit has written, with each namespace under the prefix that the packet
  /// declares for it.
  std::string WithDeclaredPrefixes(std::string text) const;
  /// Counts an edit of the property that holds the node.
  void Touch(const Address& address);

  std::unique_ptr<void, Free> handle_;
  /// The rdf:about that the toolkit keeps as the tree's name, in its quotes; no edit changes it.
  std::string tree_name_;
  Namespaces declared_;
  /// Aliases that the toolkit holds in masked namespaces, so as not to rename or merge them.
  std::vector<KeptName> kept_apart_;
  PropertyKeys touched_;
  bool counts_touches_ = true;
  u64 revision_ = 0;
  bool multilingual_;
  bool repaired_ = false;
};

}  // namespace cux::metablocks::xmp
