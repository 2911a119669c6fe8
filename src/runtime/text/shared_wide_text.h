#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace cux {

/// A UTF-16 text whose copies share their storage until one of them changes. It remembers its UTF-8
/// form once that was asked for.
class SharedWideText {
 public:
  SharedWideText() = default;
  explicit SharedWideText(std::u16string text);

  /// Null is the empty text.
  static SharedWideText FromWide(const char16_t* text);
  /// Ends at the first NUL.
  static SharedWideText FromUtf8(std::string_view bytes);

  /// Both forms are followed by a NUL, also when they are empty.
  std::u16string_view Text() const;
  std::string_view Utf8() const;
  bool IsEmpty() const { return Text().empty(); }

  void Clear() { record_.reset(); }
  /// The argument may be this very text.
  void Assign(const char16_t* text) { *this = FromWide(text); }
  void AssignString(std::u16string_view text) { *this = SharedWideText(std::u16string(text)); }
  void AppendUtf8(std::string_view bytes);

  friend auto operator<=>(const SharedWideText& a, const SharedWideText& b) {
    return a.Text() <=> b.Text();
  }

 private:
  struct SharedWideTextRecord;

  std::shared_ptr<SharedWideTextRecord> record_;
};

}  // namespace cux
