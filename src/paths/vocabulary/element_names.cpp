/*
 * Turns numeric codes back into the text of path elements. The parent's id selects a table, since
 * a code is unique only within one; the code is looked up there, and one without a name is written
 * as its number. With None as parent, the tables are searched in turn.
 */
#include "paths/vocabulary/element_names.h"

#include "paths/vocabulary/lookup_table.h"
#include "runtime/text/conversions.h"

namespace cux {
namespace {

/// Where the children of an element have their names; none for all tables.
std::optional<NameTable> TableBelow(u32 parent_id) {
  using namespace ElementId;
  struct Parents {
    u32 first;
    u32 last;
    NameTable table;
  };
  // Both ends of a range count, so renumbering an id can change its table: Trak, 357, lies between
  // Mvhd, 356, and Meta, 363.
  constexpr Parents kParents[] = {
      {App0, App0, NameTable::App0},
      {App13, App13, NameTable::App13},
      {OptionalData, OptionalData, NameTable::OptionalData},
      {Xmp, Xmp, NameTable::Movie},
      {Mpf, Mpf, NameTable::Mpf},
      {BmpHeader, BmpHeader, NameTable::BmpHeader},
      {BmpCoreHeader, BmpCoreHeader, NameTable::BmpHeader},
      {BmpInfoHeader, BmpInfoHeader, NameTable::BmpHeader},
      {Sof, Sof, NameTable::Sof},
      {Moov, ZLDA, NameTable::Movie},
      {Mvhd, Meta, NameTable::Movie},
      {Hdlr, Lang, NameTable::Meta},
  };
  // None is 0 and lies in no range, so without this test it would end at Top.
  if (parent_id == None) return std::nullopt;
  for (const Parents& parents : kParents) {
    if (parent_id >= parents.first && parent_id <= parents.last) return parents.table;
  }
  return NameTable::Top;
}

}  // namespace

std::optional<std::u16string_view> GetElementNameIn(u32 code, std::optional<NameTable> table) {
  const QuickLookUpTable& vocabulary = GetQuickLookUpTable();
  const BlockNameRow* row = table ? vocabulary.FindRowByCode(*table, code) : nullptr;
  // Skipped when a table is given, even if the code is missing there. Otherwise the first hit
  // wins.
  for (u8 i = 0; !table && !row && i < kNameTableCount; ++i) {
    row = vocabulary.FindRowByCode(static_cast<NameTable>(i), code);
  }
  return row ? std::optional(row->name) : std::nullopt;
}

std::u16string GetElementName(u32 code, u32 parent_id) {
  const std::optional<std::u16string_view> name = GetElementNameIn(code, TableBelow(parent_id));
  return name ? std::u16string(*name) : KeyElement(code);
}

std::u16string KeyElement(u32 code) { return u"{uint=" + DecimalText(code) + u'}'; }

std::u16string WithOccurrence(u32 occurrence, std::u16string_view name) {
  std::u16string element(1, u'[');
  element.append(DecimalText(occurrence)).append(1, u']').append(name);
  return element;
}

std::vector<std::u16string> NumberedNames(u64 count, std::u16string_view name) {
  std::vector<std::u16string> names(count);
  for (u32 i = 0; i < names.size(); ++i) names[i] = WithOccurrence(i, name);
  return names;
}

}  // namespace cux
