#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/vocabulary/keys.h"

// From the codes of a file back to path elements, for listings.

namespace cux {

/// The tables of block names, in the order in which a code is searched over all of them.
enum class NameTable : u8 {
  Top,
  BmpHeader,
  ImageProp,
  App0,
  App13,
  Sof,
  Movie,
  Meta,
  OptionalData,
  XmpContext,
  Mpf,
  Zr3,
};

/// The name of a code in one table or, without one, in the first table that has it.
std::optional<std::u16string_view> GetElementNameIn(u32 code, std::optional<NameTable> table);

/// The name of a child of the element `parent_id`, or its KeyElement when it has none. Parent
/// ElementId::None searches all tables.
std::u16string GetElementName(u32 code, u32 parent_id);

/// "{uint=271}".
std::u16string KeyElement(u32 code);

/// "[2]name".
std::u16string WithOccurrence(u32 occurrence, std::u16string_view name);

/// "[0]name", "[1]name" and so on.
std::vector<std::u16string> NumberedNames(u64 count, std::u16string_view name);

}  // namespace cux
