/*
 * Keeps a text in a record that several holders can share, along with its UTF-8 form once that has
 * been asked for. A text built empty has no record, so Text and Utf8 must answer without one.
 */
#include "runtime/text/shared_wide_text.h"

#include <optional>

#include "runtime/text/conversions.h"

namespace cux {

struct SharedWideText::SharedWideTextRecord {
  std::u16string text;
  std::optional<std::string> utf8;
};

SharedWideText::SharedWideText(std::u16string text) {
  if (text.empty()) return;
  record_ = std::make_shared<SharedWideTextRecord>();
  record_->text = std::move(text);
}

SharedWideText SharedWideText::FromWide(const char16_t* text) {
  return text ? SharedWideText(text) : SharedWideText();
}

SharedWideText SharedWideText::FromUtf8(std::string_view bytes) {
  return SharedWideText(FromUtf8Text(UpToNul(AsBytes(bytes))));
}

std::u16string_view SharedWideText::Text() const {
  return record_ ? record_->text : std::u16string_view(u"");
}

std::string_view SharedWideText::Utf8() const {
  if (!record_) return "";
  if (!record_->utf8) record_->utf8 = ToUtf8Text(record_->text);
  return *record_->utf8;
}

void SharedWideText::AppendUtf8(std::string_view bytes) {
  const std::u16string more = FromUtf8Text(UpToNul(AsBytes(bytes)));
  // A sole holder appends in place and must drop the cached UTF-8, which would lack the addition.
  // With other holders, or with no record, a new record is made, so the others keep their text.
  if (record_.use_count() == 1) {
    record_->text += more;
    record_->utf8.reset();
  } else {
    *this = SharedWideText(std::u16string(Text()) + more);
  }
}

}  // namespace cux
