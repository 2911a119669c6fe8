#pragma once

#include "movie/items/item_list_parser.h"
#include "movie/items/keys_parser.h"

namespace cux::movie {

/// The 'meta' box of a MOV file. Beyond a list's own paths it resolves ilst['key:K,ctry:C,lang:L']
/// through the key table, and keeps keys and items together as they come and go.
class CuxAtomMetaBlockParser : public CuxAtomBlockParser {
 protected:
  Result Parse() override;
  Ref<BoxParser> NewOfKind() override;

  Result GetStep(const Step& step, CuxVariant_i& value) override;
  Result SetStep(const Step& step, CuxVariant_i& value, u64 limit) override;
  Result EraseStep(const Step& step, u64 limit) override;
  Result ListStep(const Step& step, CuxVariant_i& names) override;
  bool HasStep(const Step& step) override;

 private:
  using ItemList = CuxAtomItemListBlockParser;
  using Item = ItemList::Item;

  /// How far a key text leads.
  struct Resolved {
    std::optional<u32> key_position;
    Item* item = nullptr;

    Item::Values Values(const LocaleSelector& locale) const {
      return item ? item->FindValues(locale) : Item::Values{};
    }
  };

  // Each fails when the box is missing.
  CuxAtomKeysBlockParser& Keys();
  ItemList& Items();

  Resolved ResolveItemPath(const MetaILstBlockInfo_i& selectors, KeyMatch match);
  bool HasValue(const MetaILstBlockInfo_i& selectors);
  /// The limit of an item's payload.
  u64 ItemLimit(Item& item, u64 limit);
  /// Gives a key its item; a key that has no position yet is added as well.
  void AddItem(const char16_t* key, std::optional<u32> position, CuxVariant_i& value, u64 limit);
  /// Hands the item list the locale tables. Fails when the 'ilst' box is not a list of items.
  Result ShareLocaleTables();
};

}  // namespace cux::movie
