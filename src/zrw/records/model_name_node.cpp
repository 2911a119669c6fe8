#include "zrw/records/model_name_node.h"

#include <algorithm>

#include "paths/model/selection.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::zrw {
namespace {

constexpr std::size_t kMaxStringLength = 31;

std::string EncodeString(std::u16string_view text) {
  std::string bytes = ToUtf8Text(text);
  Require(bytes.size() <= kMaxStringLength, ParseResultTooLarge);
  return bytes;
}

}  // namespace

CuxRecordEntryModelNameNode::Strings CuxRecordEntryModelNameNode::Split(std::size_t* used) const {
  Strings strings;
  std::string_view rest = AsChars(value_);
  for (std::string& string : strings) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) {
      rest = {};  // Bytes without a NUL are a string that is not taken.
      break;
    }
    string = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  if (used) *used = value_.size() - rest.size();
  return strings;
}

// What follows the second string stays as it is, so that the same name written back changes no
// byte. The bytes of longer old strings become zeros, and one NUL always follows the new ones.
void CuxRecordEntryModelNameNode::Store(const Strings& strings) {
  std::size_t old_used = 0;
  Split(&old_used);
  const std::string bytes = strings[0] + '\0' + strings[1] + '\0';
  Require(bytes.size() < value_.size(), ParseResultTooLarge);
  const auto zeros = std::ranges::next(value_.begin(), std::max(old_used, bytes.size() + 1));
  std::fill(std::ranges::copy(AsBytes(bytes), value_.begin()).out, zeros, u8{0});
}

void CuxRecordEntryModelNameNode::GetValue(const Indexes& indexes, CuxVariant_i& out) const {
  const Indexes wanted = ReadIndexes(indexes, kStringCount);
  if (value_.empty()) return;
  std::vector<std::u16string> texts;
  for (const std::string& string : Split()) texts.push_back(FromUtf8Text(string));
  if (wanted.size() == 1) {
    Check(out.SetText(texts[wanted.front()].c_str()));
  } else {
    SetTexts(out, Selected(texts, wanted));
  }
}

void CuxRecordEntryModelNameNode::SetValue(const Indexes& indexes, CuxVariant_i& value) {
  // Without indexes the texts count from 0, so that a single one replaces only the first string.
  const bool listed = !indexes.empty() && indexes.front() != kAllIndexes;
  const std::size_t count = listed ? indexes.size() : ShapeOf(value).count;
  Require(count <= kStringCount, ParseResultOutOfRange);
  Require(!listed || AllBelow(indexes, kStringCount), ParseResultOutOfRange);
  RequireOwnType(value);
  const std::vector<std::u16string_view> texts = TextsOf(value);
  Require(texts.size() <= count, ParseResultTooLarge);
  Require(texts.size() == count, ParseResultInvalidRequest);

  Strings strings = Split();
  if (count == 1) {
    strings[listed ? indexes.front() : 0] = EncodeString(texts.front());
  } else {
    strings = {EncodeString(texts.front()), EncodeString(texts.back())};
    if (listed && indexes.front() > indexes.back()) std::ranges::reverse(strings);
  }
  Store(strings);
}

bool CuxRecordEntryModelNameNode::IndexesInRange(const Indexes& indexes) const {
  return AllOrBelow(indexes, kStringCount);
}

}  // namespace cux::zrw
