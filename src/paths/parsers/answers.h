#pragma once

#include <optional>
#include <span>
#include <string>

#include "paths/interfaces/parser_interfaces.h"
#include "runtime/object/boundary.h"
#include "runtime/value/values.h"

// Filling in the out arguments that parsers, nodes and roots have in common.

namespace cux {

/// Answers a listing. No names leave `out` alone.
inline Result SetNames(CuxVariant_i& out, std::span<const std::u16string> names) {
  if (!names.empty()) SetTexts(out, names);
  return ResultOk;
}

/// Answers GetOffsetOf, which has room for the low 32 bits only. No place leaves `offset` alone.
inline void ReportOffset(std::optional<u64> place, u32* offset, bool* found) {
  Required(found) = place.has_value();
  if (place) Required(offset) = static_cast<u32>(*place);
}

/// The same, but no place makes `offset` 0.
inline void AnswerOffset(std::optional<u64> place, u32* offset, bool* found) {
  Required(offset) = 0;
  ReportOffset(place, offset, found);
}

/// The body of GetModificationStatus: hands out the status that `make` returns.
template <class Make>
Result AnswerStatus(Status** out, Make&& make) {
  if (!out) return ParseResultNullArgument;
  return ParserBoundary([&] { *out = make().Detach(); });
}

}  // namespace cux
