/*
 * Reads and edits IPTC datasets as texts, on top of the base class that handles paths, flags and
 * writing. Keys select datasets by number, and indexes select among the occurrences of one number.
 * A set works on a copy of the list, which is converted to UTF-8, changed, checked and only then
 * put in place.
 */
#include "metablocks/iptc/iptc_parser.h"

#include "cux/class_ids.h"
#include "metablocks/iptc/dataset_kinds.h"
#include "metablocks/splice.h"
#include "paths/interfaces/parser_types.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::metablocks::iptc {
namespace {

using Values = std::vector<std::string>;

u8 NumberOf(u32 key) { return static_cast<u8>(key); }

/// The texts as dataset values. An empty text is one zero byte.
Values ValuesOf(CuxVariant_i& value) {
  Values values;
  for (const std::u16string_view text : TextsOf(value)) {
    std::string& bytes = values.emplace_back(ToUtf8Text(text));
    if (bytes.empty()) bytes.push_back('\0');
  }
  return values;
}

}  // namespace

CuxIPTCParser::CuxIPTCParser()
    : Extended(Traits{.class_id = ClassId::IPTCParser,
                      .parser_type = kIptcParserType,
                      .status_kind = Key::Iptc,
                      .get_at_file_root = ParseResultInvalidRequest,
                      .set_at_file_root = ParseResultNotImplemented,
                      .exists_checks_occurrence = true}) {}

Result CuxIPTCParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  if (!modified && !size_changed && !removed) return ParseResultNullArgument;
  // The modified flag is written either way, but the other two are only ever set to true, so a
  // caller has to start them at false.
  if (modified) *modified = flags_.modified;
  if (size_changed && (flags_.size_changed || Outgrown())) *size_changed = true;
  if (removed && ReportsRemoval()) *removed = true;
  return ResultOk;
}

Result CuxIPTCParser::SetMinimumLength(u32 length) {
  if (WrittenSize() >= length) return ResultOk;
  // An edited block of 80 bytes with a claim of 100 takes a minimum of 90 as its new, lower claim
  // without a size change; 120 raises the claim and reports one.
  if (length > reserved_) flags_.size_changed = true;
  reserved_ = length;
  return ResultOk;
}

// An unchanged block keeps its padding.
u64 CuxIPTCParser::WrittenSize() const {
  return flags_.modified ? ContentSize() : std::max(ContentSize(), reserved_);
}

std::optional<u64> CuxIPTCParser::PartCount(u32 key) const {
  const u64 count = datasets_.Count(NumberOf(key));
  // No occurrence means no element, so that the lookup answers "not found" and not "out of range".
  return count == 0 ? std::nullopt : std::optional(count);
}

void CuxIPTCParser::GetElement(u32 key, const Selectors& selectors, CuxVariant_i& out) const {
  std::vector<std::u16string> texts;
  for (const std::string& value : Selected(datasets_.Values(NumberOf(key)), selectors)) {
    texts.push_back(datasets_.TextOf(value));
  }
  // A single text is returned plain, even if the dataset may repeat; otherwise the result is an
  // array.
  if (texts.size() == 1) {
    Check(out.SetText(texts.front().c_str()));
  } else {
    SetTexts(out, texts);
  }
}

void CuxIPTCParser::RemoveElement(u32 key, const Selectors& selectors) {
  // The remaining values move up: removing [1] from a, b, c leaves c in the place of b.
  datasets_.Assign(NumberOf(key), Unselected(datasets_.Values(NumberOf(key)), selectors));
}

void CuxIPTCParser::CheckValueType(CuxVariant_i& value) const {
  Require(ShapeOf(value).type == VariantType::Text, ParseResultInvalidRequest);
}

void CuxIPTCParser::SetElement(u32 key, const Selectors& selectors, CuxVariant_i& value) {
  const u8 number = NumberOf(key);
  DatasetList edited = flags_.removed ? DatasetList() : datasets_;
  // The conversion has to come before the values are read, because the new texts are UTF-8 and are
  // mixed with the old ones.
  edited.ConvertToUtf8();

  // Without selectors the new texts replace all occurrences, so the old count below is 0.
  Values values = selectors.empty() ? Values() : edited.Values(number);
  const std::size_t old_count = values.size();
  if (selectors.size() > 1) {
    // As the variant answers when it is asked for an array that it does not hold.
    Require(ShapeOf(value).is_array, ResultNullArgument);
    Scatter(values, selectors, ValuesOf(value));
  } else {
    Splice(values, selectors.empty() ? 0 : selectors.front(), ValuesOf(value));
  }

  const DatasetKind kind = KindOfDataset(number);
  Require(kind != DatasetKind::Unknown, ParseResultFailed);
  // Only growth is refused. A file that already holds two captions can have one of them replaced,
  // as the count stays at 2, but two texts set on the whole dataset count as growth from 0.
  const bool adds_repeat = values.size() > 1 && values.size() > old_count;
  Require(!adds_repeat || kind == DatasetKind::RepeatableText, ParseResultInvalidRequest);
  edited.Assign(number, std::move(values));
  // Nothing before this line touches the list, so a failed set leaves it as it was.
  datasets_ = std::move(edited);
}

}  // namespace cux::metablocks::iptc
