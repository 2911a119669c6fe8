#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "paths/vocabulary/element_names.h"

// The constant data of the path language.

namespace cux {

struct BlockNameRow {
  std::u16string_view name;
  u32 id;
  u32 code;
  /// Where the next element is looked up. Behind a leaf the table stays the same.
  std::optional<NameTable> children = {};
};

/// A prefix such as <xmpalt>: it gives its element an id, a table to be looked up in, or both.
struct KindRow {
  std::u16string_view name;
  u32 id;
  std::optional<NameTable> table = {};
};

struct MacroRow {
  std::u16string_view name;
  std::u16string_view expansion;
};

/// The macros of the format codes that equal `code` under `mask`.
struct MacroTable {
  u32 code;
  u32 mask;
  std::span<const MacroRow> rows;
};

constexpr std::size_t kNameTableCount = static_cast<std::size_t>(NameTable::Zr3) + 1;
constexpr std::size_t kMacroTableCount = 9;

/// In the order of NameTable.
extern const std::array<std::span<const BlockNameRow>, kNameTableCount> BlockNameTableList;
extern const std::array<MacroTable, kMacroTableCount> MacroTableList;
extern const std::span<const KindRow> KindTable;

}  // namespace cux
