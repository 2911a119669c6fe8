#pragma once

#include <cstddef>
#include <cstdint>

#include "cux/unknown.h"

namespace cux {

/// A UTF-16 text. A change that fails leaves the text as it was.
struct CuxString_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("18F0E9AD-94F0-3245-A262-CD45E9509ABA");

  virtual Result Reserve(std::size_t count) = 0;
  virtual Result Clear() = 0;
  virtual Result ShrinkToFit() = 0;
  virtual Result Clone(CuxString_i** out) = 0;
  virtual bool IsEmpty() = 0;
  virtual std::size_t GetLength() = 0;
  /// -1, 0 or 1, by code units; -1 for null.
  virtual std::int32_t CompareString(CuxString_i* other) = 0;
  virtual std::int32_t Compare(const char16_t* text) = 0;
  virtual Result CopyTo(CuxString_i* destination) = 0;
  /// Never null; valid until the next change.
  virtual const char16_t* GetText() = 0;
  virtual Result AssignRange(const char16_t* first, const char16_t* last) = 0;
  virtual Result AssignString(CuxString_i* source) = 0;
  virtual Result Assign(const char16_t* text) = 0;
  virtual Result AppendRange(const char16_t* first, const char16_t* last) = 0;
  virtual Result AppendString(CuxString_i* source) = 0;
  virtual Result Append(const char16_t* text) = 0;
};

/// A list of texts. An index beyond the count gives ResultOutOfRange, -1 or null.
struct CuxStringVector_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("47859576-6267-F04D-BA93-B27ADBA120A9");

  virtual Result Reserve(std::size_t count) = 0;
  /// New slots read as empty texts.
  virtual Result Resize(std::size_t count) = 0;
  virtual Result Clear() = 0;
  virtual Result ShrinkToFit() = 0;
  virtual bool IsEmpty() = 0;
  virtual std::size_t GetCount() = 0;
  /// Appends a copy.
  virtual Result AddString(CuxString_i* source) = 0;
  virtual Result Add(const char16_t* text) = 0;
  virtual std::int32_t CompareStringAt(std::size_t index, CuxString_i* other) = 0;
  virtual std::int32_t CompareAt(std::size_t index, const char16_t* text) = 0;
  virtual const char16_t* GetTextAt(std::size_t index) = 0;
  /// Hands out the slot's own string, which the SetAt operations go on to change.
  virtual Result GetAt(std::size_t index, CuxString_i** out) = 0;
  virtual Result SetAtRange(std::size_t index, const char16_t* first, const char16_t* last) = 0;
  virtual Result SetAtString(std::size_t index, CuxString_i* source) = 0;
  virtual Result SetAt(std::size_t index, const char16_t* text) = 0;
  virtual Result RemoveAt(std::size_t index) = 0;
  /// Removes the slots from `first` up to, not including, `last`.
  virtual Result RemoveRange(std::size_t first, std::size_t last) = 0;
};

}  // namespace cux
