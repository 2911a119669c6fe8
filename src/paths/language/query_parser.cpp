#include "paths/language/query_parser.h"

#include <array>
#include <memory_resource>
#include <string>

#include "paths/language/element_parser.h"
#include "paths/language/numbers.h"
#include "paths/language/path_cache.h"
#include "paths/model/path_block_list.h"
#include "runtime/object/scope_guard.h"

namespace cux {
namespace {

using Text = std::u16string_view;

constexpr Text kOptionsOpening = u"@[";
constexpr Text kMacroOpening = u"$(";
constexpr int kMostMacroReplacements = 20;
constexpr u64 kUsualElementCount = 8;
constexpr std::size_t kUsualExpansionLength = 48;
/// Room on the stack for the expansions of a usual path, in bytes.
constexpr std::size_t kExpansionArenaSize = 1024;

/// Takes "@[options]," and all before it off the text, and returns the options.
Text TakeOptionPrefix(Text& text) {
  const std::size_t opening = text.find(kOptionsOpening);
  if (opening == Text::npos) return {};
  const Text rest = text.substr(opening + kOptionsOpening.size());
  const std::size_t closing = rest.find(u']');
  const std::size_t comma = rest.find(u',', closing);
  Require(comma != Text::npos, ResultPathBadAttribute);
  text = rest.substr(comma + 1);
  return rest.substr(0, closing);
}

/// Expands from the outside in: an expansion may begin with another macro.
void ExpandMacros(Text path, const QuickLookUpTable& vocabulary, u32 format_code,
                  std::pmr::u16string& text) {
  const auto* macros = vocabulary.FindMacros(format_code);
  Require(macros != nullptr, ResultPathNoMacroTable);
  text.reserve(path.size() + kUsualExpansionLength);
  text = path;
  for (int replacements = 0;; ++replacements) {
    const std::size_t opening = text.find(kMacroOpening);
    if (opening == Text::npos) return;
    Require(replacements < kMostMacroReplacements, ResultPathMacroTooDeep);
    const std::size_t first = opening + kMacroOpening.size();
    const std::size_t closing = text.find(u')', first);
    Require(closing != Text::npos, ResultPathUnclosedMacro);
    const MacroRow* macro =
        QuickLookUpTable::FindMacro(*macros, Text(text).substr(first, closing - first));
    Require(macro != nullptr, ResultPathMacroNotFound);
    text.replace(opening, closing + 1 - opening, macro->expansion);
  }
}

void AppendElements(Text path, ElementParser parser, CuxPathBlockListInternal_i& list) {
  for (std::size_t first = 0; first < path.size();) {
    const std::size_t end = std::min(path.find(u'/', first), path.size());
    Require(end > first || first == 0, ResultPathMalformed);
    std::unique_ptr<BlockInfo_i> element = parser.ParseElement(path.substr(first, end - first));
    Check(list.AppendBlock(element.get()));
    static_cast<void>(element.release());  // The list has taken it over.
    first = end + 1;
  }
}

/// Whether `character` may follow `begun` in a number of any radix.
bool ContinuesNumber(Text begun, char16_t character) {
  if (character == u'x' || character == u'X') return begun == u"0";
  return Text(u"0123456789abcdefABCDEF").find(character) != Text::npos;
}

/// "key:value,key:value", with blanks anywhere.
void ApplyPathOptions(Text options, CuxPathBlockListInternal_i& list) {
  std::u16string text(options);
  std::erase_if(text, [](char16_t character) { return character == u' ' || character == u'\t'; });
  if (text.empty()) return;
  text += u',';

  std::optional<u32> key;
  std::size_t first = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u':' && text[i] != u',') {
      Require(ContinuesNumber(Text(text).substr(first, i - first), text[i]), ResultPathBadNumber);
      continue;
    }
    Require((text[i] == u',') == key.has_value(), ResultPathBadAttribute);
    const u32 number = ParseUInt32Text(Text(text).substr(first, i - first));
    if (key) Check(list.SetPathOption(*key, number));
    key = key ? std::nullopt : std::optional(number);
    first = i + 1;
  }
}

NameTable FirstTable(PathContext context, u32 format_code) {
  if (context == PathContext::Xmp) return NameTable::XmpContext;
  return FormatFamily(format_code) == kFormatZr3 ? NameTable::Zr3 : NameTable::Top;
}

void ParsePath(const char16_t* text, CuxPathBlockList_i& target, u32 format_code,
               PathContext context) {
  const QuickLookUpTable& vocabulary = GetQuickLookUpTable();
  Text path = text;
  const Text options = TakeOptionPrefix(path);
  std::array<std::byte, kExpansionArenaSize> arena_bytes;
  std::pmr::monotonic_buffer_resource arena(arena_bytes.data(), arena_bytes.size());
  std::pmr::u16string expanded(&arena);
  if (path.find(kMacroOpening) != Text::npos) {
    ExpandMacros(path, vocabulary, format_code, expanded);
    path = expanded;
  }
  Require(!path.empty(), ResultPathMalformed);

  const auto list = Query<CuxPathBlockListInternal_i>(target);
  Check(list->Clear());
  ScopeGuard on_failure([&] { Ignore(list->Clear()); });
  Check(list->Reserve(kUsualElementCount));
  AppendElements(path, {vocabulary, FirstTable(context, format_code)}, *list);
  if (!options.empty()) ApplyPathOptions(options, *list);
  Check(list->SetFormatCode(format_code));
  Check(list->SetPathText(text));
  on_failure.Dismiss();
}

}  // namespace

Result CuxQueryParser::ParsePathInto(const char16_t* text, CuxPathBlockList_i* list,
                                     u32 format_code) const {
  if (!text) return ResultNullArgument;
  if (!list || *text == 0) return ResultInvalidArgument;
  return RuntimeBoundary([&] {
    try {
      ParsePath(text, *list, format_code, context_);
      return ResultOk;
    } catch (const uxUtilNs::bad_num_cast&) {
      return ResultPathBadNumber;
    }
  });
}

Result ParsePathString(const char16_t* text, CuxPathBlockList_i** out, u32 format_code) {
  if (!out) return ResultNullArgument;
  return RuntimeBoundary([&] {
    *out = CreatePathBlockList().Detach();
    return CuxQueryParser().ParsePathInto(text, *out, format_code);
  });
}

Ref<CuxPathBlockList_i> ParsedPath(const char16_t* text, u32 format_code, PathContext context) {
  Require(text != nullptr, ResultNullArgument);
  ParsedPathCache& cache = GetParsedPathCache();
  const ParsedPathCache::Key key = {text, format_code, context};
  if (SharedPath shared = cache.Find(key)) return CursorOver(std::move(shared));

  const Ref<CuxPathBlockListInternal_i> list = CreatePathBlockList();
  Check(CuxQueryParser(context).ParsePathInto(text, list.Get(), format_code));
  SharedPath shared = ShareParsedPath(*list);
  cache.Keep(key, shared);
  return CursorOver(std::move(shared));
}

}  // namespace cux
