#include "metablocks/xmp/language_pairs.h"

#include "metablocks/xmp/packet_scan.h"
#include "runtime/object/boundary.h"
#include "runtime/object/scope_guard.h"

namespace cux::metablocks::xmp {
namespace {

/// An alternative text of x-default and one other language.
struct Pair {
  Address default_tag;  ///< The qualifier that says x-default.
  Address other_item;   ///< By its language, since parsing moves x-default to the front.
};

std::optional<Pair> PairAt(const Model& model, const Address& array) {
  if (model.Has(array.Item(3))) return std::nullopt;
  Address tags[] = {array.Item(1).Qualifier(kLanguageQualifier),
                    array.Item(2).Qualifier(kLanguageQualifier)};
  const std::optional<Node> first = model.Get(tags[0]);
  const std::optional<Node> second = model.Get(tags[1]);
  if (!first || !second || first->value == second->value) return std::nullopt;
  if (first->value == kDefaultLanguage) return Pair{tags[0], array.Language(second->value)};
  if (second->value == kDefaultLanguage) return Pair{tags[1], array.Language(first->value)};
  return std::nullopt;
}

void AddPairs(const Model& model, const std::vector<Child>& children, std::vector<Pair>& pairs) {
  for (const Child& child : children) {
    if (child.node.Is(kAlternativeText)) {
      if (const std::optional<Pair> pair = PairAt(model, child.address)) pairs.push_back(*pair);
    } else if (child.node.Form() != kSimple || child.node.Is(kHasQualifiers)) {
      AddPairs(model, model.Children(child.address), pairs);
    }
  }
}

std::vector<Pair> PairsOf(const Model& model) {
  std::vector<Pair> pairs;
  if (model.MayBeMultilingual()) AddPairs(model, model.Properties(), pairs);
  return pairs;
}

void NameDefaults(Model& model, const std::vector<Pair>& pairs, std::string_view name) {
  for (const Pair& pair : pairs) model.Set(pair.default_tag, std::string(name));
}

}  // namespace

Model ParseKeepingLanguages(std::string_view packet) {
  Model model(packet);
  const std::vector<Pair> pairs = PairsOf(model);
  if (pairs.empty()) return model;

  // Aliases that agree by their x-default texts no longer do under the mask.
  std::optional<Model> masked;
  const Result parsed = ParserBoundary([&] { masked.emplace(WithDefaultLanguageMasked(packet)); });
  if (!IsContentFailure(parsed)) Check(parsed);
  if (!masked) return model;

  for (const Pair& pair : pairs) {
    const std::optional<Node> item = masked->Get(pair.other_item);
    if (item && item->Form() == kSimple) model.Set(pair.other_item, item->value);
  }
  // The model now says what the packet does.
  model.SetTouched({});
  return model;
}

std::string SerializeKeepingLanguages(Model& model, Layout layout) {
  const std::vector<Pair> pairs = PairsOf(model);
  if (pairs.empty()) return model.SerializeToBuffer(layout);

  // Its text is what it was, so the properties count as edited no more than they did.
  const ScopeGuard unmask([&, touched = model.Touched()]() mutable {
    Ignore(ParserBoundary([&] { NameDefaults(model, pairs, kDefaultLanguage); }));
    model.SetTouched(std::move(touched));
  });
  NameDefaults(model, pairs, kMaskedDefaultLanguage);
  return WithDefaultLanguageUnmasked(model.SerializeToBuffer(layout));
}

}  // namespace cux::metablocks::xmp
