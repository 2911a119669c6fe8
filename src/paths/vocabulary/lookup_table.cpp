/*
 * Builds sorted lists of pointers to the rows of the constant tables and answers queries by binary
 * search in them. The constructor fills the lists, and the queries only read them. Macros take two
 * steps: the format code selects a list, which is then searched by name.
 */
#include "paths/vocabulary/lookup_table.h"

#include <algorithm>

#include "runtime/object/boundary.h"

namespace cux {
namespace {

/// Any order serves a binary search, and most names already differ in length.
struct KeyOrder {
  bool operator()(u32 a, u32 b) const { return a < b; }
  // Sorting and searching must share this order, in which "xmp" comes before "exif".
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};

template <class Row, class Key>
QuickLookUpTable::Index<Row> SortedBy(std::span<const Row> rows, Key Row::*key) {
  QuickLookUpTable::Index<Row> index;
  index.reserve(rows.size());
  for (const Row& row : rows) index.push_back(&row);
  // The sort is not stable: where rows share a key, their table order does not settle which one is
  // found.
  std::ranges::sort(index, KeyOrder(), key);
  return index;
}

template <class Row, class Key>
const Row* Find(const QuickLookUpTable::Index<Row>& index, Key Row::*key, Key wanted) {
  const auto found = std::ranges::lower_bound(index, wanted, KeyOrder(), key);
  // The bound may be the end or a row with a larger key, hence both tests.
  return found != index.end() && (*found)->*key == wanted ? *found : nullptr;
}

}  // namespace

QuickLookUpTable::QuickLookUpTable() : kinds_(SortedBy(KindTable, &KindRow::name)) {
  for (std::size_t i = 0; i < kNameTableCount; ++i) {
    const std::span<const BlockNameRow> rows = BlockNameTableList[i];
    tables_[i] = {SortedBy(rows, &BlockNameRow::name), SortedBy(rows, &BlockNameRow::code),
                  SortedBy(rows, &BlockNameRow::id)};
    // Erasing keeps the order, so the index stays sorted. A row whose children are in Top, value
    // 0, stays, since the test is whether a table is set.
    std::erase_if(tables_[i].by_id_with_children, [](const auto* row) { return !row->children; });
  }
  for (std::size_t i = 0; i < kMacroTableCount; ++i) {
    macros_[i] = SortedBy(MacroTableList[i].rows, &MacroRow::name);
  }
}

void QuickLookUpTable::Destroy() noexcept {
  ManagedGlobal<QuickLookUpTable>::Forget();
  delete this;
}

const BlockNameRow* QuickLookUpTable::FindRowByName(NameTable table,
                                                    std::u16string_view name) const {
  return Find(IndexOf(table).by_name, &BlockNameRow::name, name);
}

const BlockNameRow* QuickLookUpTable::FindRowByCode(NameTable table, u32 code) const {
  return Find(IndexOf(table).by_code, &BlockNameRow::code, code);
}

const BlockNameRow* QuickLookUpTable::FindParentById(NameTable table, u32 id) const {
  return Find(IndexOf(table).by_id_with_children, &BlockNameRow::id, id);
}

const KindRow* QuickLookUpTable::FindKind(std::u16string_view name) const {
  return Find(kinds_, &KindRow::name, name);
}

const QuickLookUpTable::MacroIndex* QuickLookUpTable::FindMacros(u32 format_code) const {
  for (std::size_t i = 0; i < kMacroTableCount; ++i) {
    // The first match wins. A full mask accepts one code, a family mask all that agree in its
    // bits.
    if ((format_code & MacroTableList[i].mask) == MacroTableList[i].code) return &macros_[i];
  }
  return nullptr;
}

const MacroRow* QuickLookUpTable::FindMacro(const MacroIndex& macros, std::u16string_view name) {
  return Find(macros, &MacroRow::name, name);
}

const QuickLookUpTable& GetQuickLookUpTable() { return ManagedGlobal<QuickLookUpTable>::Get(); }

}  // namespace cux
