/*
 * Copies nodes between models by walking the source tree and setting each node at the matching
 * address of the destination. A node is set before its children, which are then copied by the same
 * recursion. Whole models, single subtrees and the object merge all go through this walk.
 */
#include "metablocks/xmp/node_copy.h"

#include "paths/vocabulary/element_names.h"
#include "runtime/object/boundary.h"

namespace cux::metablocks::xmp {
namespace {

void CopyNode(const Model& source, const Address& from, const Node& node, Model& destination,
              const Address& to) {
  // A struct that joins is not set at all, because replacing it would drop the fields that only
  // the destination has.
  const bool joins = node.Is(kStruct) && destination.Get(to).value_or(Node{}).Is(kStruct);
  if (!joins) {
    // Replacing a qualifier would also clear the bit that makes it one.
    const u32 replace = node.Is(kQualifier) ? kSimple : kReplace;
    destination.Set(to, node.value, (node.options & (kFormMask | kUri)) | replace);
  }
  // A simple text can still have qualifiers, such as its language, and they are copied as children
  // too.
  if (node.Form() != kSimple || node.Is(kHasQualifiers)) {
    CopyChildren(source, source.Children(from), destination, to);
  }
}

}  // namespace

void CopyTree(const Model& source, const Address& from, Model& destination, const Address& to) {
  if (const auto node = source.Get(from)) CopyNode(source, from, *node, destination, to);
}

void CopyChildren(const Model& source, const std::vector<Child>& children, Model& destination,
                  const Address& parent) {
  u32 items = 0;
  for (const Child& child : children) {
    // Items are counted afresh and qualifiers do not count: a qualifier and two items become the
    // qualifier, item 1 and item 2. Items that the destination has beyond those numbers stay.
    const Address to = child.node.Is(kQualifier) ? parent.Qualifier(child.name)
                       : child.name.empty()      ? parent.Item(++items)
                                                 : parent.Field(child.name);
    CopyNode(source, child.address, child.node, destination, to);
  }
}

Model DeepCopy(const Model& source) {
  Model copy = source.Hollow();
  for (const Child& property : source.Properties()) {
    CopyNode(source, property.address, property.node, copy, property.address);
  }
  // Comes last, so that the copy ends with the source's record whatever the sets above left in it.
  copy.SetTouched(source.Touched());
  return copy;
}

Subtree CopySubtree(const Model& source, const Target& target) {
  const Steps& steps = target.AllSteps();
  const bool is_item = target.Last().IsItem();
  // An item has no name of its own, so the step before it, that of its array, names the property.
  const Step& named = steps[steps.size() - (is_item ? 2 : 1)];
  Address top = {source.NamespaceOf(named.prefix).value_or(""), named.name};
  Subtree subtree = {Model(), u'/' + named.as_written};
  subtree.model.Declare(source.Declared());
  // On top, the name of an alias would be taken for what it stands for, as a field's is not.
  if (const std::optional<KeptName> alias = AsKeptAlias(top.uri, top.path, named.prefix)) {
    subtree.model.KeepNamesApart({*alias});
    top.uri = subtree.model.PropertyUri(top.uri, top.path);
  }
  if (target.HolderNode().Is(kStruct) && source.Children(target.Holder()).empty()) return subtree;
  if (is_item) {
    // The new array takes the form of the old one before the item goes in, so an item of
    // alternative text stays in alternative text. Item 3 there becomes item 1 here.
    subtree.model.Set(top, {}, target.HolderNode().Form());
    top = top.Item(1);
    subtree.base_path += u'/' + KeyElement(1);
  }
  CopyTree(source, target.Own(), subtree.model, top);
  return subtree;
}

}  // namespace cux::metablocks::xmp
