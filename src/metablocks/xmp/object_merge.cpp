#include "metablocks/xmp/object_merge.h"

#include "metablocks/xmp/leaf_values.h"
#include "metablocks/xmp/node_copy.h"
#include "metablocks/xmp/packet_scan.h"
#include "paths/language/query_parser.h"
#include "paths/parsers/child_requests.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::metablocks::xmp {
namespace {

bool NamesArray(const Step& step) {
  return step.id == ElementId::XmpBag || step.id == ElementId::XmpSequence ||
         step.id == ElementId::XmpAlternative;
}

/// Whether the children of a node of this form can be those of the node that `step` names.
bool TakesChildrenOf(const Step& step, const Node& node) {
  if (step.id == ElementId::XmpAlternative) return node.Is(kAlternative);
  if (step.id == ElementId::XmpStruct) return node.Is(kStruct);
  return NamesArray(step) ? node.Is(kBag) : step.IsItem() && node.Form() != kSimple;
}

/// Makes sure that the target exists and can take the children of `node`.
void CreateParent(Model& model, const Target& target, const Node& node) {
  Require(target.IsSettable(), ParseResultNotFound);
  const bool existed = LeafExists(model, target);
  target.CreateMissingNodes(model);
  // An item's step names no form, and an alternative of other things than texts lists as a
  // sequence.
  const bool inherits_form =
      target.Last().IsItem()
          ? model.Get(target.Own()).value_or(Node{}).Form() != node.Form()
          : !existed && node.Is(kAlternative) && target.Last().id != ElementId::XmpBag;
  if (inherits_form) model.Set(target.Own(), {}, node.Form() | kReplace);
}

/// Unlike the toolkit's localized set, this touches no other language.
void SetOneLanguage(Model& model, const Target& target, CuxVariant_i& value) {
  target.CreateMissingNodes(model);
  const Address& array = target.Holder();
  Address item = array.Language(target.Language());
  if (!model.Has(item)) item = array.Item(model.CountArrayItems(array) + 1);
  model.Set(item, ToUtf8Text(TextsOf(value).at(0)));
  model.Set(item.Qualifier(kLanguageQualifier), target.Language());
}

void CopyListed(CuxBaseBlockParse_i& object, const std::u16string& from, Model& model,
                const Steps& to);

void CopyChild(CuxBaseBlockParse_i& object, const std::u16string& from, Model& model,
               const Steps& to) {
  // Read as a value, an alternative would give x-default alone.
  if (to.back().id == ElementId::XmpAlternative) return CopyListed(object, from, model, to);
  const Ref<CuxVariant_i> value = ValueOfPath(object, from.c_str());
  const VariantType type = ShapeOf(*value).type;
  if (type == VariantType::Object) {
    return CopyListed(*ObjectOf<CuxBaseBlockParse_i>(*value), {}, model, to);
  }
  Require(type == VariantType::Text, ParseResultBadValueType);
  const Target target(model, to);
  Require(target.IsSettable(), ParseResultNotFound);
  if (target.Last().IsLanguage()) return SetOneLanguage(model, target, *value);
  SetLeafText(model, target, *value);
}

void CopyListed(CuxBaseBlockParse_i& object, const std::u16string& from, Model& model,
                const Steps& to) {
  Require(to.size() < kMaxNesting, ParseResultBadData);
  const Ref<CuxVariant_i> names = NewVariant();
  Check(object.GetChildNames(from.empty() ? u"/" : from.c_str(), names.Get()));
  if (ShapeOf(*names).type == VariantType::Empty) return;
  for (const std::u16string_view name : TextsOf(*names)) {
    const std::u16string element = u'/' + std::u16string(name);
    const Steps added = StepsOf(*ParsedPath(element.c_str(), kFormatNone, PathContext::Xmp));
    Require(!added.empty(), ParseResultNotFound);
    Steps child = to;
    child.insert(child.end(), added.begin(), added.end());
    CopyChild(object, from + element, model, child);
  }
}

}  // namespace

void RemoveChildren(Model& model, const Target& target) {
  const Address own = target.Own();
  if (NamesArray(target.Last())) {
    if (model.Has(own.Item(1))) model.Delete(own);
    return;
  }
  const u32 form = model.Get(own).value_or(Node{}).Form();
  Require(form != kSimple && !target.Last().IsLanguage(), ParseResultNotImplemented);
  model.Set(own, {}, form);
}

bool MergeModelChildren(const Model& source, const Steps& from, Model& model, const Steps& to) {
  Node node = {{}, kStruct};
  std::vector<Child> children;
  if (from.empty()) {
    children = source.Properties();
  } else {
    const Target origin(source, from);
    // The sub-tree of an empty struct has no node at all.
    if (!LeafExists(source, origin)) return true;
    node = source.Get(origin.Own()).value_or(Node{});
    children = source.Children(origin.Own());
  }
  if (!TakesChildrenOf(to.back(), node)) return false;
  if (children.empty()) return true;
  const Target target(model, to);
  CreateParent(model, target, node);
  CopyChildren(source, children, model, target.Own());
  return true;
}

void CopyObjectChildren(CuxBaseBlockParse_i& object, Model& model, const Steps& to) {
  CopyListed(object, {}, model, to);
}

}  // namespace cux::metablocks::xmp
