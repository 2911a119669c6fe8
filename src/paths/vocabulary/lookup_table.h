#pragma once

#include <vector>

#include "paths/vocabulary/tables.h"
#include "runtime/object/managed_global.h"

namespace cux {

/// Sorted indexes over the vocabulary. Built once, on first use, and only read from then on, so
/// lookups take no lock. Each gives null for what it does not find.
class QuickLookUpTable final : public ManagedGlobalObject {
 public:
  template <class Row>
  using Index = std::vector<const Row*>;
  using MacroIndex = Index<MacroRow>;

  QuickLookUpTable();
  void Destroy() noexcept override;

  const BlockNameRow* FindRowByName(NameTable table, std::u16string_view name) const;
  const BlockNameRow* FindRowByCode(NameTable table, u32 code) const;
  /// Among the rows that have children.
  const BlockNameRow* FindParentById(NameTable table, u32 id) const;
  const KindRow* FindKind(std::u16string_view name) const;

  const MacroIndex* FindMacros(u32 format_code) const;
  static const MacroRow* FindMacro(const MacroIndex& macros, std::u16string_view name);

 private:
  struct TableIndex {
    Index<BlockNameRow> by_name;
    Index<BlockNameRow> by_code;
    Index<BlockNameRow> by_id_with_children;
  };

  const TableIndex& IndexOf(NameTable table) const { return tables_[static_cast<u8>(table)]; }

  std::array<TableIndex, kNameTableCount> tables_;
  std::array<MacroIndex, kMacroTableCount> macros_;
  Index<KindRow> kinds_;
};

const QuickLookUpTable& GetQuickLookUpTable();

}  // namespace cux
