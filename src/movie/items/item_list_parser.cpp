/*
 * Holds the items of a list, each tied to a key by its box type, which is the key's position plus
 * one. Parse reads the items and puts those that overrun the list last, an order that AddItem
 * preserves. Paths reach an item either by an ItemStruct step or, when they stop at the list, by
 * an index selector. When a key goes, RemoveItemsOfKey and then CloseKeyGap keep the remaining
 * items with their keys.
 */
#include "movie/items/item_list_parser.h"

#include <algorithm>
#include <limits>

#include "paths/language/numbers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

using ItemList = CuxAtomItemListBlockParser;

/// Every child of the list is an item.
ItemList::Item* AsItem(BoxNode* node) { return static_cast<ItemList::Item*>(node); }

/// -1 means the first item.
u32 ParseItemIndex(const char16_t* text) {
  // A missing text and one that is no number give the same error; a number below -1 is out of
  // range instead.
  Require(text != nullptr, ParseResultUnexpectedClass);
  try {
    const i32 index = ParseInt32Text(text);
    Require(index >= -1, ParseResultOutOfRange);
    return index == -1 ? 0 : index;
  } catch (const uxUtilNs::bad_num_cast&) {
    Fail(ParseResultUnexpectedClass);
  }
}

}  // namespace

Result ItemList::InitWithLocale(CuxStream_i* stream, u32 box_type, u64 payload_size,
                                LocaleTable* countries, LocaleTable* languages) {
  // Parse hands the tables to each item it makes, so they must be in place before the payload is
  // read.
  UseTables({countries, languages});
  return Init(stream, box_type, payload_size);
}

// The last item may overrun the list. Fewer than 8 bytes at its end make no item, and are dropped
// when the list is written anew.
Result ItemList::Parse() {
  std::vector<Ref<Item>> overhanging;
  const Result result = WalkBoxes(*stream_, payload_, kShortBoxHeader - 1, [&](BoxHeader& header) {
    // An item never runs to the end of the file: zeros that end the list are an empty one.
    if (header.open_ended) header = {header.position, kShortBoxHeader, header.type};
    // The item gets the end of the list so that it can tell whether it overhangs.
    const Ref<Item> item = MakeObject<Item>(header.type, tables_, payload_.End());
    const Result attached = item->Attach(*stream_, header);
    if (Failed(attached)) return attached;
    // An item that its last child overruns ends with that child, where the next one starts.
    header.size = item->Size();
    if (item->OverhangsList()) {
      overhanging.push_back(item);
    } else {
      children_.Append(item);
    }
    return attached;
  });
  // This runs even when the walk has failed, so the overhanging items read so far are kept as
  // well.
  for (Ref<Item>& item : overhanging) children_.Append(std::move(item));
  return result;
}

void ItemList::AddItem(Ref<Item> item) {
  const BoxList::Nodes& items = children_.All();
  const auto overhanging = std::ranges::find_if(
      items, [](const Ref<BoxNode>& node) { return AsItem(node.Get())->OverhangsList(); });
  // A new item goes in front of the first overhanging one, or to the end if there is none. With
  // two ordinary items and one overhanging, it takes position 2.
  InsertChild(static_cast<std::size_t>(overhanging - items.begin()), std::move(item));
}

Ref<BoxParser> ItemList::NewOfKind() {
  Ref<ItemList> copy = MakeObject<ItemList>();
  copy->UseTables(tables_);
  return copy;
}

Result ItemList::SetLocaleTables(LocaleTable* countries, LocaleTable* languages) {
  UseTables({countries, languages});
  return ResultOk;
}

void ItemList::UseTables(const LocaleTables& tables) {
  tables_ = tables;
  // Items already in the list are updated here; later ones take tables_ when they are made.
  for (const Ref<BoxNode>& item : children_.All()) AsItem(item.Get())->UseTables(tables);
}

ItemList::Item* ItemList::ItemOfKey(u32 key_position) const {
  return AsItem(children_.Find(key_position + 1));
}

Ref<ItemList::Item> ItemList::NewItem(u32 key_position) const {
  return MakeObject<Item>(key_position + 1, tables_);
}

void ItemList::CloseKeyGap(u32 key_position, u32 key_count) {
  ExpectEdits();
  for (const Ref<BoxNode>& item : children_.All()) {
    const u32 key_index = item->Type();
    // Types from key_position + 1 up to key_count drop by one: with 2 and 5, the types 3, 4 and 5
    // become 2, 3 and 4, while 6 names no key and stays. The items of the lost key must be erased
    // first, or they would pass to the key before it.
    if (key_index > key_position && key_index <= key_count) {
      Check(AsItem(item.Get())->SetItemIndex(key_index - 1));
    }
  }
}

void ItemList::RemoveItemsOfKey(u32 key_position) {
  ExpectEdits();
  // The loop does not stop at a match, because several items may have the same type.
  for (const Ref<BoxNode>& item : children_.All()) {
    if (item->Type() == key_position + 1) Check(item->Erase({}, kNoLimit));
  }
}

Result ItemList::FindItemPosition(u32 key_position, u32* position) {
  return ParserBoundary([&] {
    Required(position) = 0;
    for (const Ref<BoxNode>& item : children_.All()) {
      // Removed items do not advance the position. With types 1 (removed), 2 and 3, key position 2
      // looks for type 3 and answers 1.
      if (item->Removed()) continue;
      if (item->Type() == key_position + 1) return;
      ++*position;
    }
    *position = kNoPosition;
  });
}

Result ItemList::FindData(u32 position, const char16_t* country, const char16_t* language,
                          std::vector<u32>* found) {
  Item* item = AsItem(children_.At(position));
  // A position without an item is a success that leaves `found` untouched.
  return item ? item->FindData(country, language, found) : ResultOk;
}

Result ItemList::IsItemRemoved(u32 position, bool* removed) {
  if (!removed) return ParseResultNullArgument;
  if (position >= children_.All().size()) return ParseResultOutOfRange;
  *removed = children_.All()[position]->Removed();
  return ResultOk;
}

Result ItemList::GetItemCount(u32* count) {
  return ParserBoundary([&] { Required(count) = Narrow<u32>(children_.All().size()); });
}

Result ItemList::DecrementItemIndexesAbove(u32 key_position) {
  // The largest u32 as key count lifts the upper bound, so even types that name no key are
  // lowered.
  return ParserBoundary([&] { CloseKeyGap(key_position, std::numeric_limits<u32>::max()); });
}

BoxNode* ItemList::FindChild(const Step& step) {
  return step.Is(Key::ItemStruct) ? children_.At(step.Occurrence()) : nullptr;
}

std::vector<std::u16string> ItemList::GetChildNameList() {
  return NumberedNames(children_.Count(), GetElementName(Key::ItemStruct, ElementId::None));
}

BoxNode* ItemList::SelectedItem(CuxPathBlockList_i* path) const {
  const MetaILstBlockInfo_i& selectors = SelectorsBeforeCursor(path);
  const u32 index = selectors.HasSelectors() ? ParseItemIndex(selectors.GetSelector(u"index")) : 0;
  // The index counts all items, removed ones included. If it hits a removed item the answer is
  // null, not the next item.
  BoxNode* item = index < children_.All().size() ? children_.All()[index].Get() : nullptr;
  return item && !item->Removed() ? item : nullptr;
}

Result ItemList::SetStep(const Step& step, CuxVariant_i& value, u64 limit) {
  Required(step.Path());
  if (step && !step.Is(Key::ItemStruct)) return ParseResultNotFound;
  // A path that stops at the list is passed to the selected item as it stands; an ItemStruct step
  // passes on what follows it.
  const Address address = step ? step.Inner() : Address{step.Path()};
  if (BoxNode* item = step ? FindChild(step) : SelectedItem(step.Path())) {
    return item->Set(address, value, ChildLimit(*item, limit));
  }
  if (ReadOptionFlag(step.Path())) return ParseResultNotCreated;
  // With three items counted, the new one gets type 4, the number of the key at position 3.
  Ref<Item> item = NewItem(children_.Count());
  // The item's size is known only once the value is in it, so the limit is checked afterwards. The
  // item joins the list last, and a failure before that leaves the list unchanged.
  Check(item->Set(address, value, kNoLimit));
  Require(item->Size() <= Spare(limit), ParseResultTooLarge);
  AddItem(std::move(item));
  return ResultOk;
}

Result ItemList::EraseStep(const Step& step, u64 limit) {
  Required(step.Path());
  if (step) return BoxParser::EraseStep(step, limit);
  // Without a step the list itself is marked as removed; its items are not touched.
  flags_.MarkRemoved();
  return ResultOk;
}

// This and the two overrides below add only the demand for a path, which holds even without a
// step; the base class does the rest.
Result ItemList::GetStep(const Step& step, CuxVariant_i& value) {
  Required(step.Path());
  return BoxParser::GetStep(step, value);
}

Result ItemList::ListStep(const Step& step, CuxVariant_i& names) {
  Required(step.Path());
  return BoxParser::ListStep(step, names);
}

bool ItemList::HasStep(const Step& step) {
  Required(step.Path());
  return BoxParser::HasStep(step);
}

}  // namespace cux::movie
