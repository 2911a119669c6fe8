#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cux/path.h"
#include "metablocks/xmp/toolkit.h"
#include "paths/vocabulary/keys.h"

// From the elements of a path to a node of a packet.

namespace cux::metablocks::xmp {

/// One element of a path.
struct Step {
  u32 id;
  std::string prefix;
  std::string name;
  std::string language;
  u32 item;
  std::u16string as_written;

  bool IsItem() const { return id == ElementId::XmpItem; }
  bool IsLanguage() const { return id == ElementId::XmpLanguage; }
  bool IsNamed() const { return !IsItem() && !IsLanguage(); }
};

using Steps = std::vector<Step>;

/// The elements from the cursor on, without the file root. None stand for the whole packet.
Steps StepsOf(CuxPathBlockList_i& path);

enum class XmpPathStatus {
  Present,
  /// A set can create what is not there.
  Missing,
  /// A node has another form than its step names, or the path is one that no node can have.
  Conflict,
  UnknownPrefix,
};

/// What a path of at least one step leads to, as of the time it was resolved.
class Target {
 public:
  Target(const Model& model, Steps steps);

  /// A last item or language does not count: its array stands for it.
  XmpPathStatus Status() const { return status_; }
  bool IsPresent() const { return status_ == XmpPathStatus::Present; }
  bool IsSettable() const { return IsPresent() || status_ == XmpPathStatus::Missing; }

  const Steps& AllSteps() const { return steps_; }
  const Step& Last() const { return steps_.back(); }

  /// Where the node is, or the array of a last item or language. The path must be settable.
  const Address& Holder() const { return addresses_.back(); }
  /// What is there. The path must be present.
  const Node& HolderNode() const { return node_; }
  /// Like Holder, but a last item's own address.
  Address Own() const { return Last().IsItem() ? Holder().Item(Last().item) : Holder(); }

  /// The language that the path asks for.
  std::string Language() const {
    return Last().IsLanguage() ? Last().language : std::string(kDefaultLanguage);
  }

  /// Creates the structs and arrays that the steps name, as far as they are missing, and holds a
  /// new alias apart.
  void CreateMissingNodes(Model& model) const;

 private:
  XmpPathStatus ComposeAddresses(const Model& model);
  XmpPathStatus CheckPath(const Model& model);

  Steps steps_;
  /// One for each step but a last item or language.
  std::vector<Address> addresses_;
  Node node_;
  XmpPathStatus status_;
};

}  // namespace cux::metablocks::xmp
