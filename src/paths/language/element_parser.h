#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "cux/path.h"
#include "paths/vocabulary/lookup_table.h"

namespace cux {

/// Reads the elements of one path in turn; each selects the names that the next may use. Fails with
/// a code of the path language, or throws bad_num_cast.
class ElementParser {
 public:
  ElementParser(const QuickLookUpTable& vocabulary, NameTable first_table)
      : vocabulary_(vocabulary), table_(first_table) {}

  /// The empty text is the file root.
  std::unique_ptr<BlockInfo_i> ParseElement(std::u16string_view text);

 private:
  enum class Selector { None, Number, Other };

  void RunStateMachine(std::u16string_view text);
  void BuildNameElement(std::u16string_view name);
  void BuildXmpNameElement(std::u16string_view name);
  void BuildBraceElement(std::u16string_view text);
  void BuildKindElement(std::u16string_view name);
  void ParseTrailingSelector(std::u16string_view text);
  void Validate() const;

  bool InXmp() const { return table_ == NameTable::XmpContext; }
  /// The element being built, which is made for this id if there is none yet.
  BlockInfo_i& ElementWithId(u32 id);

  const QuickLookUpTable& vocabulary_;
  NameTable table_;
  std::optional<NameTable> next_table_;
  std::unique_ptr<BlockInfo_i> element_;
  Selector last_selector_ = Selector::None;
};

}  // namespace cux
