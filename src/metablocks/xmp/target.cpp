/*
 * Turns the elements of a path into steps, and the steps into addresses in a model together with a
 * verdict on them. The constructor first composes the addresses without reading a node, and walks
 * them through the model only where composing met no obstacle. Steps and addresses share their
 * indexes, except that a last item or language has a step but no address.
 */
#include "metablocks/xmp/target.h"

#include "metablocks/xmp/packet_scan.h"
#include "paths/model/path_step.h"
#include "runtime/object/boundary.h"
#include "runtime/text/conversions.h"

namespace cux::metablocks::xmp {
namespace {

NodeOption FormOf(const Step& step) {
  switch (step.id) {
    case ElementId::XmpAlternative:
      return kAlternative;
    case ElementId::XmpBag:
      return kBag;
    case ElementId::XmpSequence:
      return kSequence;
    case ElementId::XmpStruct:
      return kStruct;
    default:
      return kSimple;
  }
}

/// Whether a node is what its step names, and can have the `next` step, which may be null.
bool Suits(const Node& node, const Step& step, const Step* next) {
  if (!node.Is(FormOf(step))) return false;
  switch (step.id) {
    case ElementId::XmpProperty:
      return node.Form() == kSimple && !next;
    case ElementId::XmpAlternative:
      return !next || next->IsLanguage();
    case ElementId::XmpBag:
    case ElementId::XmpSequence:
      return !next || next->IsItem();
    default:
      // A step that names an item tells nothing of the item's form, so the node itself has to be a
      // struct before a field may follow.
      return !next || (node.Is(kStruct) && next->IsNamed());
  }
}

/// Whether any node of the kind that `step` names can have the `next` step. The toolkit prints
/// what it refuses, so a path that no node can have is not handed to it.
bool MayHave(const Step& step, const Step& next) {
  switch (step.id) {
    case ElementId::XmpProperty:
      return false;
    case ElementId::XmpAlternative:
      return next.IsLanguage();
    case ElementId::XmpBag:
    case ElementId::XmpSequence:
      return next.IsItem();
    default:
      return next.IsNamed();
  }
}

/// RDF's own names are the syntax of a packet: with a property of such a name it would not parse.
bool CanName(const Model& model, const Step& step) {
  return step.prefix == "rdf" ? step.name == "type" : model.NamespaceOf(step.prefix).has_value();
}

/// RDF's names stand as they are written.
std::string FieldName(const Model& model, const Step& step) {
  if (step.prefix == "rdf") return step.prefix + ':' + step.name;
  // The namespace is read unchecked, so CanName must have accepted the step first.
  return model.ToolkitName(*model.NamespaceOf(step.prefix), step.name);
}

}  // namespace

Steps StepsOf(CuxPathBlockList_i& path) {
  Steps steps;
  PathStep step(&path);
  for (bool more = static_cast<bool>(step); more; more = step.Advance()) {
    BlockInfo_i& element = step.Element();
    // Filled by position: the second text is the prefix, the first the name and the third the
    // language.
    steps.push_back({element.GetId(), ToUtf8Text(element.GetText2()),
                     ToUtf8Text(element.GetText1()), ToUtf8Text(element.GetText3()),
                     element.GetKeyValue(), element.GetName()});
  }
  return steps;
}

Target::Target(const Model& model, Steps steps)
    : steps_(std::move(steps)), status_(ComposeAddresses(model)) {
  // Missing from ComposeAddresses only means that the path is well formed; the model has yet to be
  // asked.
  if (status_ == XmpPathStatus::Missing) status_ = CheckPath(model);
}

XmpPathStatus Target::ComposeAddresses(const Model& model) {
  const Step& first = steps_.front();
  std::optional<std::string> uri = model.NamespaceOf(first.prefix);
  if (!uri) return XmpPathStatus::UnknownPrefix;
  if (steps_.size() > kMaxNesting || (first.prefix == "rdf" && !CanName(model, first))) {
    return XmpPathStatus::Conflict;
  }
  addresses_.push_back({model.PropertyUri(std::move(*uri), first.name), first.name});
  for (const Step& step : std::span(steps_).subspan(1)) {
    if (!MayHave(*(&step - 1), step)) return XmpPathStatus::Conflict;
    // A bag with a last item 2 yields the bag's address alone. With a field behind the item there
    // are three: the bag, its item 2 and the field in that.
    if (!step.IsNamed() && &step == &Last()) break;
    if (step.IsNamed() ? !CanName(model, step) : step.IsItem() && step.item == 0) {
      return XmpPathStatus::Conflict;
    }
    addresses_.push_back(step.IsNamed()  ? Holder().Field(FieldName(model, step))
                         : step.IsItem() ? Holder().Item(step.item)
                                         : Holder().Language(step.language));
  }
  return XmpPathStatus::Missing;
}

XmpPathStatus Target::CheckPath(const Model& model) {
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    std::optional<Node> node = model.Get(addresses_[i]);
    if (!node) return XmpPathStatus::Missing;
    // Taken from the steps, not the addresses, so that an array is still checked against a last
    // item or language.
    const Step* next = i + 1 < steps_.size() ? &steps_[i + 1] : nullptr;
    if (!Suits(*node, steps_[i], next)) return XmpPathStatus::Conflict;
    node_ = std::move(*node);
  }
  return XmpPathStatus::Present;
}

void Target::CreateMissingNodes(Model& model) const {
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    if (!steps_[i].IsNamed() || model.Has(addresses_[i])) continue;
    const NodeOption form = FormOf(steps_[i]);
    // A simple value is left to the caller's own set; no step can follow an XmpProperty.
    if (form == kSimple) return;
    const bool by_language = i + 1 < steps_.size() && steps_[i + 1].IsLanguage();
    // Outer containers come first, so a struct exists before its fields. An alternative followed
    // by a language is created as kAlternativeText, and one that ends the path as plain
    // kAlternative.
    model.Set(addresses_[i], {}, form == kAlternative && by_language ? kAlternativeText : form);
  }
}

}  // namespace cux::metablocks::xmp
