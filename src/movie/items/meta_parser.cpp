#include "movie/items/meta_parser.h"

#include "movie/items/item_list_node.h"
#include "movie/items/locale_table.h"
#include "movie/tree/box_types.h"
#include "paths/model/path_block_list.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

using Meta = CuxAtomMetaBlockParser;

/// The selectors of an 'ilst' element that has any; otherwise null.
const MetaILstBlockInfo_i* ItemSelectors(const Step& step) {
  if (!step || step.Element().GetId() != ElementId::Ilst) return nullptr;
  const MetaILstBlockInfo_i* selectors = SelectorsOf(step.Element());
  return selectors && selectors->HasSelectors() ? selectors : nullptr;
}

const char16_t* KeyOf(const MetaILstBlockInfo_i& selectors) {
  return selectors.GetSelector(u"key");
}

template <class Parser>
Parser& RequiredParser(BoxNode* node) {
  Parser* parser = ParserOf<Parser>(node);
  Require(parser != nullptr, ParseResultInvalidRequest);
  return *parser;
}

}  // namespace

Result Meta::Parse() {
  const Result result = ParseBoxes(0);
  return Failed(result) ? result : ShareLocaleTables();
}

Result Meta::ShareLocaleTables() {
  BoxNode* node = children_.Find(Key::Ilst);
  if (!node) return ResultOk;
  auto* list = dynamic_cast<CuxAtomItemListBlockNode*>(node);
  if (!list) return ResultNoInterface;
  return list->SetLocaleTables(ParserOf<CuxAtomLocaleTableParser>(children_.Find(Key::Ctry)),
                               ParserOf<CuxAtomLocaleTableParser>(children_.Find(Key::Lang)));
}

Ref<BoxParser> Meta::NewOfKind() {
  Ref<BoxParser> copy = MakeObject<Meta>();
  Check(copy->SetPaddingFlags(GetPaddingFlags()));
  return copy;
}

CuxAtomKeysBlockParser& Meta::Keys() {
  return RequiredParser<CuxAtomKeysBlockParser>(children_.Find(Key::Keys));
}

Meta::ItemList& Meta::Items() { return RequiredParser<ItemList>(children_.Find(Key::Ilst)); }

Meta::Resolved Meta::ResolveItemPath(const MetaILstBlockInfo_i& selectors, KeyMatch match) {
  const char16_t* key = KeyOf(selectors);
  const std::optional<u32> position = key ? Keys().FindKey(key, match) : std::nullopt;
  return {position, position ? Items().ItemOfKey(*position) : nullptr};
}

Result Meta::GetStep(const Step& step, CuxVariant_i& value) {
  const MetaILstBlockInfo_i* selectors = ItemSelectors(step);
  if (!selectors) return BoxParser::GetStep(step, value);

  const Resolved resolved = ResolveItemPath(*selectors, KeyMatch::ExactOrPrefix);
  const LocaleSelector locale = LocaleSelector::Of(*selectors);
  Item::Values boxes;
  if (!locale.country && !locale.language) boxes = resolved.Values(kDefaultLocale);
  if (boxes.empty()) boxes = resolved.Values(locale);
  return boxes.empty() ? ParseResultNotFound : boxes.front()->Get({}, value);
}

bool Meta::HasValue(const MetaILstBlockInfo_i& selectors) {
  const Resolved resolved = ResolveItemPath(selectors, KeyMatch::ExactOrPrefix);
  return !resolved.Values(LocaleSelector::Of(selectors)).empty();
}

Result Meta::ListStep(const Step& step, CuxVariant_i& names) {
  const MetaILstBlockInfo_i* selectors = ItemSelectors(step);
  if (!selectors) return BoxParser::ListStep(step, names);
  return HasValue(*selectors) ? ParseResultNotImplemented : ParseResultNotFound;
}

bool Meta::HasStep(const Step& step) {
  const MetaILstBlockInfo_i* selectors = ItemSelectors(step);
  return selectors ? HasValue(*selectors) : BoxParser::HasStep(step);
}

u64 Meta::ItemLimit(Item& item, u64 limit) {
  ItemList& items = Items();
  return item.PayloadSize() + items.Spare(items.Size() + Spare(limit));
}

Result Meta::SetStep(const Step& step, CuxVariant_i& value, u64 limit) {
  const MetaILstBlockInfo_i* selectors = ItemSelectors(step);
  if (!selectors) {
    const Result result = BoxParser::SetStep(step, value, limit);
    Check(result);
    // The set may have made the item list.
    Ignore(ShareLocaleTables());
    return result;
  }
  if (!KeyOf(*selectors)) return ResultNullArgument;

  const Resolved resolved = ResolveItemPath(*selectors, KeyMatch::Exact);
  if (!resolved.item) {
    if (ReadOptionFlag(step.Path())) return ParseResultNotCreated;
    AddItem(KeyOf(*selectors), resolved.key_position, value, limit);
    return ResultOk;
  }
  const Item::Values boxes = resolved.Values(LocaleSelector::Of(*selectors));
  if (!boxes.empty()) resolved.item->SetValues(boxes, value, ItemLimit(*resolved.item, limit));
  return ResultOk;
}

// Everything is made and measured before anything joins the tree.
void Meta::AddItem(const char16_t* key, std::optional<u32> position, CuxVariant_i& value,
                   u64 limit) {
  CuxAtomKeysBlockParser& keys = Keys();
  const Ref<BoxNode> new_key = position ? nullptr : keys.NewKey(key);

  Ref<BoxNode> new_list;
  if (!children_.Find(Key::Ilst)) {
    Require(TakesNewBoxes(), ParseResultNotImplemented);
    new_list = CreateNodeForType(Key::Ilst, ChildContext());
    new_list->Create(Key::Ilst);
  }
  ItemList& items = new_list ? RequiredParser<ItemList>(new_list.Get()) : Items();
  const u32 key_position = position.value_or(keys.KeyCount());
  const Ref<Item> item = items.NewItem(key_position);
  item->AddValue(value, {}, kNoLimit);

  const u64 beside_item = (new_key ? new_key->Size() : 0) + (new_list ? new_list->Size() : 0);
  Require(beside_item + item->Size() <= items.Spare(items.Size() + Spare(limit)),
          ParseResultTooLarge);
  if (new_list) AddChild(new_list);
  if (new_key) keys.AddChild(new_key);
  // An item that has outlived its key would pass for the value of the one that takes the number.
  items.RemoveItemsOfKey(key_position);
  items.AddItem(item);
  Check(ShareLocaleTables());
}

Result Meta::EraseStep(const Step& step, u64 limit) {
  const MetaILstBlockInfo_i* selectors = ItemSelectors(step);
  if (!selectors) return BoxParser::EraseStep(step, limit);

  const Resolved resolved = ResolveItemPath(*selectors, KeyMatch::Exact);
  if (!resolved.item) return ParseResultNotFound;
  const Item::Values boxes = resolved.Values(LocaleSelector::Of(*selectors));
  if (boxes.empty()) return ParseResultNotFound;
  Items().ExpectEdits();
  resolved.item->RemoveValues(boxes, ItemLimit(*resolved.item, limit));

  // A key goes with its last item.
  const u32 position = *resolved.key_position;
  if (!Items().ItemOfKey(position)) {
    Items().CloseKeyGap(position, Keys().KeyCount());
    Keys().RemoveKey(position);
  }
  return ResultOk;
}

}  // namespace cux::movie
