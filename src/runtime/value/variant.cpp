/*
 * Implements how a CuxVariant replaces, copies and hands out its value. Most setters end in
 * Replace, which builds a complete new value aside and swaps it in, with Store laying out the
 * elements. SetText has a shorter way that reuses the present storage, and Clear assigns an empty
 * value. CopyTo and Clone work through the public setters of the destination, which thus makes its
 * own copy.
 */
#include "runtime/value/variant.h"

#include <cstring>
#include <string_view>

#include "runtime/value/variant_access.h"

namespace cux {

void CuxVariant::stCuxVariant::Store(VariantType new_type, bool as_array, const void* elements,
                                     u32 new_count, std::size_t element_size) {
  const std::size_t size = new_count * element_size;
  // Rounds up to whole cells: 5 Shorts are 10 bytes and take 2 cells.
  cells.Resize((size + sizeof(Cell) - 1) / sizeof(Cell));
  if (size != 0) std::memcpy(cells.data(), elements, size);
  // Set only after the Resize that can fail. Replace may swap in an array value whose build
  // stopped there, and it must still read as Empty.
  type = new_type;
  is_array = as_array;
  count = new_count;
}

template <class Build>
Result CuxVariant::Replace(bool as_array, Build&& build) {
  stCuxVariant value;
  // The build sees only the local value. The old one is destroyed when this function returns,
  // after the swap, so arguments that point into it stay readable throughout the build.
  const Result result = RuntimeBoundary([&] { build(value); });
  // An array that cannot be allocated leaves the variant empty.
  if (Succeeded(result) || (as_array && result == ResultOutOfMemory)) std::swap(value_, value);
  return result;
}

Result CuxVariant::SetElements(VariantType type, bool as_array, const void* elements, u32 count,
                               std::size_t element_size) {
  // Null is refused even with a count of 0; an empty array needs a pointer that is not null.
  if (!elements) return ResultNullArgument;
  return Replace(as_array, [&](stCuxVariant& value) {
    value.Store(type, as_array, elements, count, element_size);
  });
}

Result CuxVariant::SetTexts(bool as_array, std::span<const char16_t* const> texts) {
  return Replace(as_array, [&](stCuxVariant& value) {
    std::size_t total = 0;
    for (const char16_t* text : texts) total += std::u16string_view(&Required(text)).size() + 1;
    // Sized once for all texts, because the pointers collected below would dangle if it grew. "ab"
    // and "c" need 3 + 2 = 5 units and start at 0 and 3.
    value.characters.Resize(total);

    uxContainer::pod_array<const char16_t*, 1> copies;
    copies.Reserve(texts.size());
    char16_t* next = value.characters.data();
    for (const std::u16string_view text : texts) {
      copies.PushBack(next);
      // The extra unit is the terminator, which is there because the view was made from a
      // NUL-terminated pointer.
      next = std::copy_n(text.data(), text.size() + 1, next);
    }
    value.Store(Text, as_array, copies.data(), static_cast<u32>(texts.size()), sizeof(next));
  });
}

Result CuxVariant::SetObjects(bool as_array, std::span<CuxUnknown_i* const> objects) {
  return Replace(as_array, [&](stCuxVariant& value) {
    // The references are taken before the old value lets go of its own, so an object held only by
    // this variant survives being set again.
    std::vector<Ref<CuxUnknown_i>> held(objects.begin(), objects.end());
    value.Store(Object, as_array, objects.data(), static_cast<u32>(objects.size()), sizeof(void*));
    value.objects = std::move(held);
  });
}

Result CuxVariant::SetText(const char16_t* text) {
  if (!text) return ResultNullArgument;
  // A text in the place of one whose storage has room for it needs no allocation. The argument
  // may lie in that storage, so it is moved there.
  const std::size_t size = std::u16string_view(text).size() + 1;
  if (value_.type == Text && !value_.is_array && size <= value_.characters.capacity()) {
    // If the value is "hello" and `text` points at its "llo", 4 units move to the front over
    // themselves, hence memmove. The element still points at the start of the characters, so
    // neither it nor the count changes.
    std::memmove(value_.characters.data(), text, size * sizeof(char16_t));
    value_.characters.Resize(size);
    return ResultOk;
  }
  return SetTexts(false, {&text, 1});
}

Result CuxVariant::SetTextArray(const char16_t* const* texts, u32 count) {
  // Unlike the other arrays, one of texts cannot be empty.
  return texts && count != 0 ? SetTexts(true, {texts, count}) : ResultNullArgument;
}

Result CuxVariant::SetObject(CuxUnknown_i* object) {
  return object ? SetObjects(false, {&object, 1}) : ResultNullArgument;
}

Result CuxVariant::SetObjectArray(CuxUnknown_i* const* objects, u32 count) {
  return objects ? SetObjects(true, {objects, count}) : ResultNullArgument;
}

Result CuxVariant::GetObject(CuxUnknown_i** object) {
  const Result result = Get(Object, object);
  // The caller gets a reference of its own. The pointer is not null, since SetObject refuses null.
  if (Succeeded(result)) (*object)->AddRef();
  return result;
}

Result CuxVariant::GetType(u16* type) {
  if (!type) return ResultNullArgument;
  *type =
      static_cast<u16>(static_cast<u16>(value_.type) | (value_.is_array ? VariantArrayFlag : 0));
  return ResultOk;
}

Result CuxVariant::GetCount(u32* count) {
  if (!count) return ResultNullArgument;
  *count = value_.count;
  return ResultOk;
}

Result CuxVariant::CopyTo(CuxVariant_i* destination) {
  if (!destination) return ResultNullArgument;
  const auto copy = [&]<class T>(const VariantAccessors<T>& access) {
    const T* elements = value_.Elements<T>();
    return value_.is_array ? (destination->*access.set_array)(elements, value_.count)
                           : (destination->*access.set)(*elements);
  };
  // An empty variant leaves the destination's value in place and does not clear it.
  if (value_.type == Empty) return ResultOk;
  if (value_.type == Text) return copy(kTextAccessors);
  if (value_.type == Object) return copy(kObjectAccessors);
  return VisitNumberType(value_.type, copy);
}

Result CuxVariant::Clone(CuxVariant_i** out) {
  return RuntimeBoundary([&] {
    CuxVariant_i*& result = Required(out);
    Ref<CuxVariant> copy = MakeObject<CuxVariant>();
    // Objects are shared with the copy, not cloned. `result` is written only after the copy
    // succeeded.
    Check(CopyTo(copy.Get()));
    result = copy.Detach();
  });
}

Result CuxVariant::Clear() {
  value_ = {};
  return ResultOk;
}

}  // namespace cux
