/*
 * Reads and rewrites a payload made of a type indicator, a country, a language and a value. Each
 * change goes through Content: LoadContent splits the stored bytes, one part is replaced, and
 * Payload joins them into new bytes for the box. The type is chosen when the box is created and
 * kept by later sets, so it decides how Encode and Decode treat a value. The locale tables serve
 * only the matching of selectors.
 */
#include "movie/items/data_node.h"

namespace cux::movie {

// The order of the reads is the layout: four bytes of type, two of country, two of language, and
// the rest is the value, all big-endian.
CuxAtomItemListDataNode::Content CuxAtomItemListDataNode::LoadContent() {
  ByteReader reader(LoadPayload(), kBigEndian);
  return {ItemListDataType{reader.U32()}, reader.U16(), reader.U16(), reader.Rest()};
}

Bytes CuxAtomItemListDataNode::Content::Payload() const {
  Bytes payload;
  ByteWriter writer(payload, kBigEndian);
  writer.U32(static_cast<u32>(type)).U16(country).U16(language).Append(value);
  return payload;
}

void CuxAtomItemListDataNode::StartEmpty() {
  SetPayload(Content{ItemListDataType::Opaque}.Payload(), kNoLimit);
}

Result CuxAtomItemListDataNode::InitWithLocale(u32 size_field, u32 type, CuxStream_i* stream,
                                               LocaleTable* countries, LocaleTable* languages) {
  // A null table leaves the present one in place here, whereas SetLocaleTables replaces both, even
  // with null.
  if (countries) tables_.countries = countries;
  if (languages) tables_.languages = languages;
  return Init(size_field, type, stream);
}

Result CuxAtomItemListDataNode::SetLocaleTables(LocaleTable* countries, LocaleTable* languages) {
  UseTables({countries, languages});
  return ResultOk;
}

Result CuxAtomItemListDataNode::InitNew(u32 type, CuxVariant_i* value, LocaleTable* countries,
                                        LocaleTable* languages) {
  return ParserBoundary([&] {
    // The type is found before the node is touched, so an unsupported value fails without creating
    // a box. For a text the payload becomes 00 00 00 01 00 00 00 00: UTF-8, no locale, no value
    // yet.
    const Content content = {DataTypeFor(Required(value))};
    Create(type);
    SetPayload(content.Payload(), kNoLimit);
    UseTables({countries, languages});
  });
}

Result CuxAtomItemListDataNode::SetCountryLanguage(const char16_t* country,
                                                   const char16_t* language) {
  return OnBound([&] {
    Content content = LoadContent();
    if (country) content.country = TextToLocaleCode(country);
    if (language) content.language = TextToLocaleCode(language);
    SetPayload(content.Payload(), kNoLimit);
  });
}

Result CuxAtomItemListDataNode::MatchCountry(const char16_t* selector, bool* matches) {
  return OnBound([&] { *matches = Matches({.country = selector}); }, selector, matches);
}

Result CuxAtomItemListDataNode::MatchLanguage(const char16_t* selector, bool* matches) {
  return OnBound([&] { *matches = Matches({.language = selector}); }, selector, matches);
}

bool CuxAtomItemListDataNode::Matches(const LocaleSelector& selector) {
  // The code is loaded only for a half that has a condition, and each half is matched with its own
  // table.
  if (selector.country &&
      !MatchLocaleCode(LoadContent().country, selector.country, tables_.countries.Get())) {
    return false;
  }
  return !selector.language ||
         MatchLocaleCode(LoadContent().language, selector.language, tables_.languages.Get());
}

// A box with an empty value counts as absent, and nothing exists below it.
bool CuxAtomItemListDataNode::Has(const Address& address) {
  return !address.GoesBelow() && !LoadContent().value.empty();
}

Result CuxAtomItemListDataNode::Decode(CuxVariant_i& value) {
  const Content content = LoadContent();
  DataAtomToVariant(content.type, content.value, value);
  return ResultOk;
}

Bytes CuxAtomItemListDataNode::Encode(CuxVariant_i& value) {
  Content content = LoadContent();
  // Content holds only a view of the value, so the encoded bytes need a name that outlives the
  // call of Payload.
  const Bytes bytes = VariantToDataAtom(content.type, value);
  content.value = bytes;
  return content.Payload();
}

}  // namespace cux::movie
