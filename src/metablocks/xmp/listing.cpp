/*
 * Names the children of a node so that each name can serve as the next element of a path. The top
 * level and structs give names with a prefix for their form, bags and sequences give item numbers,
 * and alternatives give languages.
 */
#include "metablocks/xmp/listing.h"

#include "metablocks/xmp/leaf_values.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/text/conversions.h"

namespace cux::metablocks::xmp {
namespace {

// Tests run from the narrowest form to the widest, since an alternative text also passes for a
// sequence and a bag. A simple text gets no prefix.
const char16_t* KindOf(const Node& node) {
  if (node.Is(kAlternativeText)) return u"<xmpalt>";
  if (node.Is(kSequence)) return u"<xmpseq>";
  if (node.Is(kBag)) return u"<xmpbag>";
  return node.Is(kStruct) ? u"<xmpstruct>" : u"";
}

Names NamesOf(const Model& model, const std::vector<Child>& children) {
  Names names;
  for (const Child& child : children) {
    if (child.node.Is(kQualifier)) continue;
    names.push_back(KindOf(child.node) + FromUtf8Text(model.PacketName(child.name)));
  }
  return names;
}

Names ListArrayItemNumbers(const Model& model, const Address& array) {
  Names names(model.CountArrayItems(array));
  for (u32 i = 0; i < names.size(); ++i) names[i] = KeyElement(i + 1);
  return names;
}

Names ListLanguages(const Model& model, const Address& array) {
  Names names(model.CountArrayItems(array));
  for (u32 i = 0; i < names.size(); ++i) {
    // An item without a language is listed as {''}, so there are still as many names as items.
    const Node language =
        model.Get(array.Item(i + 1).Qualifier(kLanguageQualifier)).value_or(Node{});
    names[i] = FromUtf8Text("{'" + language.value + "'}");
  }
  return names;
}

}  // namespace

Names ListProperties(const Model& model) { return NamesOf(model, model.Properties()); }

Result ListChildren(const Model& model, const Target& target, Names& names) {
  if (!LeafExists(model, target)) return ParseResultOutOfRange;
  const Address own = target.Own();
  const u32 id = target.Last().id;
  if (id == ElementId::XmpAlternative) {
    names = ListLanguages(model, own);
  } else if (id == ElementId::XmpBag || id == ElementId::XmpSequence) {
    names = ListArrayItemNumbers(model, own);
  } else if (model.Get(own).value_or(Node{}).Is(kStruct)) {
    // The step of an item does not say whether the item is a struct, so the node itself was asked.
    names = NamesOf(model, model.Children(own));
  } else {
    return ParseResultNotImplemented;
  }
  return ResultOk;
}

}  // namespace cux::metablocks::xmp
