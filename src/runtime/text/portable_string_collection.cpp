/*
 * Implements CuxStringVector_i as a vector of references to strings. Resize may leave null slots:
 * GetTextAt and CompareAt treat them as empty texts, while GetAt and the Set methods go through
 * Item, which fills them. Strings passed in are copied by their text, up to the first NUL, but
 * GetAt hands out the stored string itself, so a change made through it shows in the collection.
 */
#include <vector>

#include "runtime/object/component.h"
#include "runtime/text/portable_string.h"

namespace cux::uxStringNs {
namespace {

class CuxPortableStringCollection : public Component<CuxStringVector_i> {
 public:
  Result Reserve(std::size_t count) override {
    return RuntimeBoundary([&] { items_.reserve(count); });
  }

  Result Resize(std::size_t count) override {
    return RuntimeBoundary([&] { items_.resize(count); });
  }

  // Keeps the capacity for later additions; ShrinkToFit is there to give it back.
  Result Clear() override { return Resize(0); }

  Result ShrinkToFit() override {
    return RuntimeBoundary([&] { items_.shrink_to_fit(); });
  }

  bool IsEmpty() override { return items_.empty(); }
  std::size_t GetCount() override { return items_.size(); }

  Result AddString(CuxString_i* source) override {
    return source ? Add(source->GetText()) : ResultNullArgument;
  }

  Result Add(const char16_t* text) override {
    return RuntimeBoundary([&] {
      Ref<CuxString_i> item = CreatePortableString();
      // The item is filled before it joins the vector, so a null text or a failed copy adds
      // nothing.
      Check(item->Assign(text));
      items_.push_back(std::move(item));
    });
  }

  i32 CompareStringAt(std::size_t index, CuxString_i* other) override {
    return other ? CompareAt(index, other->GetText()) : -1;
  }

  i32 CompareAt(std::size_t index, const char16_t* text) override {
    if (index >= items_.size() || text == nullptr) return -1;
    if (items_[index]) return items_[index]->Compare(text);
    // A null slot equals the empty text and comes before any other. No string is made just to
    // compare.
    return *text == 0 ? 0 : -1;
  }

  const char16_t* GetTextAt(std::size_t index) override {
    if (index >= items_.size()) return nullptr;
    // The pointer belongs to the stored string, so it must not be used after that string is
    // changed or removed.
    return items_[index] ? items_[index]->GetText() : u"";
  }

  Result GetAt(std::size_t index, CuxString_i** out) override {
    return RuntimeBoundary([&] {
      CuxString_i*& result = Required(out);
      result = Ref(&Item(index)).Detach();
    });
  }

  Result SetAtRange(std::size_t index, const char16_t* first, const char16_t* last) override {
    if (!first || !last) return ResultNullArgument;
    return RuntimeBoundary([&] { return Item(index).AssignRange(first, last); });
  }

  Result SetAtString(std::size_t index, CuxString_i* source) override {
    return source ? SetAt(index, source->GetText()) : ResultNullArgument;
  }

  Result SetAt(std::size_t index, const char16_t* text) override {
    // Null is refused ahead of Item, so the call neither fills a slot nor looks at the index.
    if (!text) return ResultNullArgument;
    return RuntimeBoundary([&] { return Item(index).Assign(text); });
  }

  // For the largest index the sum wraps to 0, but RemoveRange has by then refused the index
  // itself.
  Result RemoveAt(std::size_t index) override { return RemoveRange(index, index + 1); }

  Result RemoveRange(std::size_t first, std::size_t last) override {
    // `last` is exclusive: of three items, 1 and 3 remove the last two. An empty range succeeds
    // inside the list but not at its end, where `first` equals the count.
    if (first >= items_.size() || last > items_.size() || first > last) return ResultOutOfRange;
    items_.erase(items_.begin() + first, items_.begin() + last);
    return ResultOk;
  }

 private:
  /// A slot that Resize made gets its string on first use.
  CuxString_i& Item(std::size_t index) {
    Require(index < items_.size(), ResultOutOfRange);
    if (!items_[index]) items_[index] = CreatePortableString();
    return *items_[index];
  }

  std::vector<Ref<CuxString_i>> items_;
};

}  // namespace

Ref<CuxStringVector_i> CreatePortableStringCollection() {
  return MakeObject<CuxPortableStringCollection>();
}

}  // namespace cux::uxStringNs
