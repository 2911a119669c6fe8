#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>

#include "paths/vocabulary/tables.h"

namespace cux {

/// The macros of a file kind written as the changes to those of a kindred one, applied when the
/// program is compiled: MacroVariant(kJpegMacros).Without({u"IRB"}).With(kTiffChanges).
/// A change that names a macro the table lacks, or a table too long for it, does not compile.
class MacroVariant {
 public:
  consteval explicit MacroVariant(std::span<const MacroRow> base) {
    for (const MacroRow& row : base) Append(row);
  }

  /// Leaves out the macros named.
  consteval MacroVariant Without(std::initializer_list<std::u16string_view> names) const {
    MacroVariant variant = *this;
    for (std::u16string_view name : names) {
      MacroRow* const dropped = variant.Find(name);
      if (dropped == nullptr) throw std::invalid_argument("the table has no macro of this name");
      std::copy(dropped + 1, variant.End(), dropped);
      --variant.count_;
    }
    return variant;
  }

  /// A row takes the place of the macro of its name, or joins the table where it has none.
  consteval MacroVariant With(std::span<const MacroRow> rows) const {
    MacroVariant variant = *this;
    for (const MacroRow& row : rows) {
      if (MacroRow* const replaced = variant.Find(row.name)) {
        *replaced = row;
      } else {
        variant.Append(row);
      }
    }
    return variant;
  }

  constexpr operator std::span<const MacroRow>() const { return {rows_.data(), count_}; }

 private:
  /// Room for the most macros that a file kind has.
  static constexpr std::size_t kCapacity = 32;

  consteval MacroRow* End() { return rows_.data() + count_; }

  consteval MacroRow* Find(std::u16string_view name) {
    MacroRow* const found = std::ranges::find(rows_.data(), End(), name, &MacroRow::name);
    return found == End() ? nullptr : found;
  }

  consteval void Append(const MacroRow& row) {
    if (count_ == kCapacity) throw std::length_error("too many macros for one table");
    rows_[count_++] = row;
  }

  std::array<MacroRow, kCapacity> rows_{};
  std::size_t count_ = 0;
};

}  // namespace cux
