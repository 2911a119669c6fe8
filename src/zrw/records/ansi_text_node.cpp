#include "zrw/records/ansi_text_node.h"

#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::zrw {
namespace {

/// With the NUL.
constexpr std::size_t kMaxTextSize = 255;

}  // namespace

std::u16string CuxRecordEntryOSdefaultStrNode::DecodeText(std::string_view bytes) const {
  return FromUtf8OrAnsiText(bytes);
}

Bytes CuxRecordEntryOSdefaultStrNode::VariantToFileBytes(CuxVariant_i& value) const {
  if (ShapeOf(value).is_array) return CuxRecordEntryNode::VariantToFileBytes(value);
  const std::u16string_view wide = TextsOf(value).front();
  // A "?" in the place of a character would be stored as if it were the text.
  Require(IsAnsiText(wide), ParseResultBadValueType);
  const std::string text = ToAnsiText(wide) + '\0';
  Require(text.size() <= kMaxTextSize, ParseResultTooLarge);
  return {text.begin(), text.end()};
}

}  // namespace cux::zrw
