/*
 * Makes the children of one object the children of a node, in one of two ways. Children from
 * another model are copied as whole nodes if their parent's form suits the target. Those of other
 * parsers are first listed recursively into pairs of steps and text, and only then set one by one.
 * Both ways create the target if it is missing, and neither removes old children, which is left to
 * RemoveChildren.
 */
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
  // For a bag or a sequence, any array will do, as all array forms include that of a bag. An item
  // takes the children of whatever is not a simple text.
  return NamesArray(step) ? node.Is(kBag) : step.IsItem() && node.Form() != kSimple;
}

/// Makes sure that the target exists and can take the children of `node`.
void CreateParent(Model& model, const Target& target, const Node& node) {
  Require(target.IsSettable(), ParseResultNotFound);
  // Must be asked before the missing nodes are created, or every target would seem to have
  // existed.
  const bool existed = LeafExists(model, target);
  target.CreateMissingNodes(model);
  // An item's step names no form, and an alternative of other things than texts lists as a
  // sequence.
  const bool inherits_form =
      target.Last().IsItem()
          ? model.Get(target.Own()).value_or(Node{}).Form() != node.Form()
          : !existed && node.Is(kAlternative) && target.Last().id != ElementId::XmpBag;
  // An item of another form is replaced, old content included. A named array is changed only if it
  // was just created, so an existing sequence stays one even when it takes the items of an
  // alternative.
  if (inherits_form) model.Set(target.Own(), {}, node.Form() | kReplace);
}

/// Unlike the toolkit's localized set, this touches no other language.
void SetOneLanguage(Model& model, const Target& target, CuxVariant_i& value) {
  target.CreateMissingNodes(model);
  const Address& array = target.Holder();
  Address item = array.Language(target.Language());
  // A new language goes behind the last item: with two items, it becomes item 3. The text is set
  // first, because the qualifier needs an item to belong to.
  if (!model.Has(item)) item = array.Item(model.CountArrayItems(array) + 1);
  model.Set(item, ToUtf8Text(TextsOf(value).at(0)));
  model.Set(item.Qualifier(kLanguageQualifier), target.Language());
}

void ReadListed(CuxBaseBlockParse_i& object, const std::u16string& from, const Steps& to,
                ListedTexts& texts);

void ReadChild(CuxBaseBlockParse_i& object, const std::u16string& from, const Steps& to,
               ListedTexts& texts) {
  // Read as a value, an alternative would give x-default alone.
  if (to.back().id == ElementId::XmpAlternative) return ReadListed(object, from, to, texts);
  Ref<CuxVariant_i> value = ValueOfPath(object, from.c_str());
  const VariantType type = ShapeOf(*value).type;
  if (type == VariantType::Object) {
    // The nested object is read from its own root, so its path starts empty, while `to` keeps the
    // steps walked so far.
    return ReadListed(*ObjectOf<CuxBaseBlockParse_i>(*value), {}, to, texts);
  }
  Require(type == VariantType::Text, ParseResultBadValueType);
  texts.push_back({to, std::move(value)});
}

void ReadListed(CuxBaseBlockParse_i& object, const std::u16string& from, const Steps& to,
                ListedTexts& texts) {
  // Each level adds at least one step, so this bound also ends the recursion for a parser that
  // keeps returning itself or its parent.
  Require(to.size() < kMaxNesting, ParseResultBadData);
  const Ref<CuxVariant_i> names = NewVariant();
  Check(object.GetChildNames(from.empty() ? u"/" : from.c_str(), names.Get()));
  // An object without children adds no text, so nothing is created for it later.
  if (ShapeOf(*names).type == VariantType::Empty) return;
  for (const std::u16string_view name : TextsOf(*names)) {
    const std::u16string element = u'/' + std::u16string(name);
    const Steps added = StepsOf(*ParsedPath(element.c_str(), kFormatNone, PathContext::Xmp));
    Require(!added.empty(), ParseResultNotFound);
    Steps child = to;
    child.insert(child.end(), added.begin(), added.end());
    ReadChild(object, from + element, child, texts);
  }
}

/// The node whose children a merge takes, and where they are: nowhere for the properties.
struct Origin {
  Node node;
  std::optional<Address> address;
};

/// Nothing where the sub-tree is an empty struct, which has no node at all.
std::optional<Origin> OriginOf(const Model& source, const Steps& from) {
  // The top level has no node, so it is presented as a struct: its properties suit whatever takes
  // fields.
  if (from.empty()) return Origin{{{}, kStruct}, std::nullopt};
  const Target origin(source, from);
  if (!LeafExists(source, origin)) return std::nullopt;
  return Origin{source.Get(origin.Own()).value_or(Node{}), origin.Own()};
}

}  // namespace

void RemoveChildren(Model& model, const Target& target) {
  const Address own = target.Own();
  if (NamesArray(target.Last())) {
    // The array is deleted whole, and CreateParent makes it again if new children come. One that
    // is missing or has no items is left as it is.
    if (model.Has(own.Item(1))) model.Delete(own);
    return;
  }
  const u32 form = model.Get(own).value_or(Node{}).Form();
  Require(form != kSimple && !target.Last().IsLanguage(), ParseResultNotImplemented);
  // A struct, or an item with children, keeps its place and form and loses only its content.
  model.Set(own, {}, form);
}

bool TakesModelChildren(const Model& source, const Steps& from, const Steps& to) {
  const std::optional<Origin> origin = OriginOf(source, from);
  // An empty struct suits any target, since the merge then has nothing to copy.
  return !origin || TakesChildrenOf(to.back(), origin->node);
}

void MergeModelChildren(const Model& source, const Steps& from, Model& model, const Steps& to) {
  const std::optional<Origin> origin = OriginOf(source, from);
  if (!origin) return;
  const std::vector<Child> children =
      origin->address ? source.Children(*origin->address) : source.Properties();
  // Returning before CreateParent keeps an empty source from leaving an empty node behind.
  if (children.empty()) return;
  const Target target(model, to);
  CreateParent(model, target, origin->node);
  CopyChildren(source, children, model, target.Own());
}

ListedTexts ReadListedTexts(CuxBaseBlockParse_i& object, const Steps& to) {
  ListedTexts texts;
  ReadListed(object, {}, to, texts);
  return texts;
}

void SetListedTexts(Model& model, const ListedTexts& texts) {
  for (const ListedText& text : texts) {
    // Resolved anew for each text, because the texts before it may have created its parents. If
    // one fails, the earlier ones stay set until the caller undoes the edit.
    const Target target(model, text.to);
    Require(target.IsSettable(), ParseResultNotFound);
    if (target.Last().IsLanguage()) {
      // The listing gives each language separately, so setting one must not overwrite another that
      // was set before it.
      SetOneLanguage(model, target, *text.value);
    } else {
      SetLeafText(model, target, *text.value);
    }
  }
}

}  // namespace cux::metablocks::xmp
