#pragma once

#include <string_view>

#include "cux/formats.h"
#include "cux/path.h"
#include "runtime/object/component.h"

namespace cux {

/// How the first element of a path is read.
enum class PathContext { File, Xmp };

/// Turns path texts into path lists. The format code selects the macros.
class CuxQueryParser {
 public:
  explicit CuxQueryParser(PathContext context = PathContext::File) : context_(context) {}

  /// Fills `list` and leaves its cursor at the start. A failure leaves it empty or untouched.
  Result ParsePathInto(const char16_t* text, CuxPathBlockList_i* list, u32 format_code) const;

 private:
  PathContext context_;
};

/// Hands out a new list, also when the parse fails.
Result ParsePathString(const char16_t* text, CuxPathBlockList_i** out, u32 format_code);

/// The parsed path; fails with the code of the parse.
Ref<CuxPathBlockList_i> ParsedPath(const char16_t* text, u32 format_code,
                                   PathContext context = PathContext::File);

}  // namespace cux
