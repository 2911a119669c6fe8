#pragma once

#include "movie/items/data_value.h"
#include "movie/items/locale.h"
#include "movie/nodes/leaf_node.h"

namespace cux::movie {

/// A 'data' box: a type indicator, a country, a language and one value.
class CuxAtomItemListDataNode : public Extended<ValueNode, CuxBaseAtomItemListDataNodePrivate_i> {
 public:
  using IdentityFace = CuxBaseAtomItemListDataNodePrivate_i;

  Result InitWithLocale(u32 size_field, u32 type, CuxStream_i* stream, LocaleTable* countries,
                        LocaleTable* languages) override;
  Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) override;
  using ValueNode::InitNew;
  Result InitNew(u32 type, CuxVariant_i* value, LocaleTable* countries,
                 LocaleTable* languages) override;
  Result SetCountryLanguage(const char16_t* country, const char16_t* language) override;
  Result MatchCountry(const char16_t* selector, bool* matches) override;
  Result MatchLanguage(const char16_t* selector, bool* matches) override;

  bool Has(const Address& address) override;
  Bytes Encode(CuxVariant_i& value) override;

  void UseTables(const LocaleTables& tables) { tables_ = tables; }
  /// A half of the selector that is null is no condition.
  bool Matches(const LocaleSelector& selector);

 protected:
  Result Decode(CuxVariant_i& value) override;
  void StartEmpty() override;
  Ref<BoxNode> NewOfKind() override { return MakeObject<CuxAtomItemListDataNode>(); }

 private:
  /// The payload's parts, which point into it.
  struct Content {
    ItemListDataType type;
    u16 country = 0;
    u16 language = 0;
    ByteView value;

    Bytes Payload() const;
  };

  Content LoadContent();

  LocaleTables tables_;
};

}  // namespace cux::movie
