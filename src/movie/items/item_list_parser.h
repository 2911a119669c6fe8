#pragma once

#include "movie/items/item_node.h"

namespace cux::movie {

/// The payload of an 'ilst' box: items, addressed as [n]ItemStruct. It has no padding; the 'meta'
/// box around it pays for its changes.
///
/// An item whose last child reaches beyond the list stays behind all others, where it is read, so
/// that its child still does so and takes none of them once the list is written anew. Whatever came
/// to lie behind it would pass for a part of that child.
class CuxAtomItemListBlockParser : public Extended<BoxParser, CuxBaseAtomItemListParsePrivate_i> {
 public:
  using Item = CuxAtomItemListStructureNode;

  Result SetPaddingFlags(u32 /*flags*/) override { return ParseResultNotImplemented; }

  Result InitWithLocale(CuxStream_i* stream, u32 box_type, u64 payload_size, LocaleTable* countries,
                        LocaleTable* languages) override;
  Result FindItemPosition(u32 key_position, u32* position) override;
  Result FindData(u32 position, const char16_t* country, const char16_t* language,
                  std::vector<u32>* found) override;
  Result IsItemRemoved(u32 position, bool* removed) override;
  Result GetItemCount(u32* count) override;
  Result DecrementItemIndexesAbove(u32 key_position) override;
  Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) override;

  ChangeFlags Flags() override { return BoxParser::Flags() |= children_.Flags(); }

  void UseTables(const LocaleTables& tables);
  /// The item of the key at this position, or null.
  Item* ItemOfKey(u32 key_position) const;
  /// An item, still empty and not yet in the list, for the key at this position.
  Ref<Item> NewItem(u32 key_position) const;
  /// Adds a new item, for which there must be room, in front of those that overhang the list.
  void AddItem(Ref<Item> item);
  /// Keeps the items with their keys after one of `key_count` keys has gone. A larger box type is
  /// no key's number.
  void CloseKeyGap(u32 key_position, u32 key_count);
  void RemoveItemsOfKey(u32 key_position);

 protected:
  Result Parse() override;
  Ref<BoxParser> NewOfKind() override;

  Result GetStep(const Step& step, CuxVariant_i& value) override;
  Result SetStep(const Step& step, CuxVariant_i& value, u64 limit) override;
  Result EraseStep(const Step& step, u64 limit) override;
  Result ListStep(const Step& step, CuxVariant_i& names) override;
  bool HasStep(const Step& step) override;
  BoxNode* FindChild(const Step& step) override;
  std::vector<std::u16string> GetChildNameList() override;

 private:
  /// The item that the "index" selector of the list's own element names, or null.
  BoxNode* SelectedItem(CuxPathBlockList_i* path) const;

  LocaleTables tables_;
};

}  // namespace cux::movie
