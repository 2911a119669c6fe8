#include "raw1/records/ansi_text_node.h"

#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::raw1 {
namespace {

/// With the NUL.
constexpr std::size_t kMaxTextSize = 255;

}  // namespace

std::u16string CuxRecordEntryOSdefaultStrNode::DecodeText(std::string_view bytes) const {
  return FromUtf8OrAnsiText(bytes);
}

Bytes CuxRecordEntryOSdefaultStrNode::VariantToFileBytes(CuxVariant_i& value) const {
  if (ShapeOf(value).is_array) return CuxRecordEntryNode::VariantToFileBytes(value);
  const std::string text = ToAnsiText(TextsOf(value).front()) + '\0';
  Require(text.size() <= kMaxTextSize, ParseResultTooLarge);
  return {text.begin(), text.end()};
}

}  // namespace cux::raw1
