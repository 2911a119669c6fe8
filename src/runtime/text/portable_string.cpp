/*
 * Implements CuxString_i over a std::u16string. The methods that take another CuxString_i see it
 * only through GetText, so they work with any implementation but carry its text no further than
 * the first NUL. Range methods take their length from the two pointers and can therefore store
 * NULs. What may allocate runs inside RuntimeBoundary, so that a failure comes back as a Result.
 */
#include "runtime/text/portable_string.h"

#include <algorithm>
#include <string>

#include "runtime/object/component.h"

namespace cux::uxStringNs {
namespace {

// Equal pointers give an empty text, but two nulls are refused. Both must point into the same
// array, or their order means nothing.
std::u16string_view TextRange(const char16_t* first, const char16_t* last) {
  Require(first && last, ResultNullArgument);
  Require(first <= last, ResultInvalidArgument);
  return {first, last};
}

class CuxPortableString : public Component<CuxString_i> {
 public:
  Result Reserve(std::size_t count) override {
    return RuntimeBoundary([&] { text_.reserve(count); });
  }

  Result Clear() override {
    text_.clear();
    return ResultOk;
  }

  Result ShrinkToFit() override {
    return RuntimeBoundary([&] { text_.shrink_to_fit(); });
  }

  Result Clone(CuxString_i** out) override {
    return RuntimeBoundary([&] {
      CuxString_i*& result = Required(out);
      Ref<CuxPortableString> copy = MakeObject<CuxPortableString>();
      // Copies the string itself, so NULs inside it survive, as they would not through CopyTo.
      copy->text_ = text_;
      result = copy.Detach();
    });
  }

  bool IsEmpty() override { return text_.empty(); }
  std::size_t GetLength() override { return text_.size(); }
  // Points into `text_`: a change to the string can leave the pointer dangling.
  const char16_t* GetText() override { return text_.c_str(); }

  i32 CompareString(CuxString_i* other) override { return other ? Compare(other->GetText()) : -1; }

  i32 Compare(const char16_t* text) override {
    // Compares unit by unit, without regard to locale, and reduces the difference to -1, 0 or 1.
    // Null gives -1, even against an empty string.
    return text ? std::clamp(text_.compare(text), -1, 1) : -1;
  }

  Result CopyTo(CuxString_i* destination) override {
    return destination ? destination->Assign(GetText()) : ResultNullArgument;
  }

  Result AssignRange(const char16_t* first, const char16_t* last) override {
    return RuntimeBoundary([&] { text_ = TextRange(first, last); });
  }

  Result AssignString(CuxString_i* source) override {
    return source ? Assign(source->GetText()) : ResultNullArgument;
  }

  Result Assign(const char16_t* text) override {
    // Required checks the pointer before `text_` is touched, so null leaves the old text in place.
    return RuntimeBoundary([&] { text_ = &Required(text); });
  }

  Result AppendRange(const char16_t* first, const char16_t* last) override {
    return RuntimeBoundary([&] { text_ += TextRange(first, last); });
  }

  Result AppendString(CuxString_i* source) override {
    return source ? Append(source->GetText()) : ResultNullArgument;
  }

  Result Append(const char16_t* text) override {
    return RuntimeBoundary([&] { text_ += &Required(text); });
  }

 private:
  std::u16string text_;
};

}  // namespace

Ref<CuxString_i> CreatePortableString() { return MakeObject<CuxPortableString>(); }

}  // namespace cux::uxStringNs
