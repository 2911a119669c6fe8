/*
 * Declares the variant that holds one scalar or one array of numbers, texts or objects, tagged
 * with its type. The typed setters and getters are thin: they pass a type code to the Set and Get
 * templates, which work on untyped cells. Setters copy what they are given. Array and text getters
 * hand out pointers into the variant, so these last only until the value changes or the variant is
 * destroyed. Types are never converted, and a getter works only for the type and form that was
 * set.
 */
#pragma once

#include <span>
#include <vector>

#include "cux/variant.h"
#include "runtime/object/component.h"
#include "runtime/pod_array.h"

namespace cux {

/// Every setter builds the new value before it lets go of the old, which may be its argument.
class CuxVariant : public Component<CuxVariant_i> {
  using enum VariantType;

 public:
  Result GetType(u16* type) override;
  // Counts elements, not bytes: 0 when empty and 1 for a scalar.
  Result GetCount(u32* count) override;
  // Goes through the destination's setters, so it need not be a CuxVariant.
  Result CopyTo(CuxVariant_i* destination) override;
  Result Clone(CuxVariant_i** out) override;
  Result Clear() override;

  Result SetObject(CuxUnknown_i* object) override;
  Result SetObjectArray(CuxUnknown_i* const* objects, u32 count) override;
  // Adds a reference that the caller must release, unlike GetObjectArray.
  Result GetObject(CuxUnknown_i** object) override;
  Result SetText(const char16_t* text) override;
  Result SetTextArray(const char16_t* const* texts, u32 count) override;

  // clang-format off
  Result SetDouble(double v) override { return Set(Double, v); }
  Result SetFloat(float v) override { return Set(Float, v); }
  Result SetSRational(i64 v) override { return Set(SRational, v); }
  Result SetSLong(i32 v) override { return Set(SLong, v); }
  Result SetSShort(i16 v) override { return Set(SShort, v); }
  Result SetSByte(i8 v) override { return Set(SByte, v); }
  // The high 32 bits are the numerator: 1/2 is 0x0000000100000002. SetSRational packs its halves
  // the same way.
  Result SetRational(u64 v) override { return Set(Rational, v); }
  Result SetLong(u32 v) override { return Set(Long, v); }
  Result SetShort(u16 v) override { return Set(Short, v); }
  Result SetByte(u8 v) override { return Set(Byte, v); }
  Result SetLongLong(i64 v) override { return Set(LongLong, v); }
  Result SetULongLong(u64 v) override { return Set(ULongLong, v); }
  // Stored just like a Byte; only the type code tells them apart, so GetByte fails on it.
  Result SetUndefined(u8 v) override { return Set(Undefined, v); }

  // In the array setters `n` counts elements, and the third argument selects the Set overload that
  // marks the value as an array, even for n = 1.
  Result SetDoubleArray(const double* v, u32 n) override { return Set(Double, v, n); }
  Result SetFloatArray(const float* v, u32 n) override { return Set(Float, v, n); }
  Result SetSRationalArray(const i64* v, u32 n) override { return Set(SRational, v, n); }
  Result SetSLongArray(const i32* v, u32 n) override { return Set(SLong, v, n); }
  Result SetSShortArray(const i16* v, u32 n) override { return Set(SShort, v, n); }
  Result SetSByteArray(const i8* v, u32 n) override { return Set(SByte, v, n); }
  Result SetRationalArray(const u64* v, u32 n) override { return Set(Rational, v, n); }
  Result SetLongArray(const u32* v, u32 n) override { return Set(Long, v, n); }
  Result SetShortArray(const u16* v, u32 n) override { return Set(Short, v, n); }
  Result SetByteArray(const u8* v, u32 n) override { return Set(Byte, v, n); }
  Result SetLongLongArray(const i64* v, u32 n) override { return Set(LongLong, v, n); }
  Result SetULongLongArray(const u64* v, u32 n) override { return Set(ULongLong, v, n); }
  Result SetUndefinedArray(const u8* v, u32 n) override { return Set(Undefined, v, n); }

  Result GetDouble(double* v) override { return Get(Double, v); }
  Result GetFloat(float* v) override { return Get(Float, v); }
  Result GetSRational(i64* v) override { return Get(SRational, v); }
  Result GetSLong(i32* v) override { return Get(SLong, v); }
  Result GetSShort(i16* v) override { return Get(SShort, v); }
  Result GetSByte(i8* v) override { return Get(SByte, v); }
  Result GetRational(u64* v) override { return Get(Rational, v); }
  Result GetLong(u32* v) override { return Get(Long, v); }
  Result GetShort(u16* v) override { return Get(Short, v); }
  // Gives a pointer to the variant's own characters, not a copy.
  Result GetText(const char16_t** v) override { return Get(Text, v); }
  Result GetByte(u8* v) override { return Get(Byte, v); }
  Result GetLongLong(i64* v) override { return Get(LongLong, v); }
  Result GetULongLong(u64* v) override { return Get(ULongLong, v); }
  Result GetUndefined(u8* v) override { return Get(Undefined, v); }

  // The objects are borrowed: no reference is added, so a caller that keeps one beyond the value's
  // life must add its own.
  Result GetObjectArray(CuxUnknown_i* const** v, u32* n) override { return Get(Object, v, n); }
  Result GetDoubleArray(const double** v, u32* n) override { return Get(Double, v, n); }
  Result GetFloatArray(const float** v, u32* n) override { return Get(Float, v, n); }
  Result GetSRationalArray(const i64** v, u32* n) override { return Get(SRational, v, n); }
  Result GetSLongArray(const i32** v, u32* n) override { return Get(SLong, v, n); }
  Result GetSShortArray(const i16** v, u32* n) override { return Get(SShort, v, n); }
  Result GetSByteArray(const i8** v, u32* n) override { return Get(SByte, v, n); }
  Result GetRationalArray(const u64** v, u32* n) override { return Get(Rational, v, n); }
  Result GetLongArray(const u32** v, u32* n) override { return Get(Long, v, n); }
  Result GetShortArray(const u16** v, u32* n) override { return Get(Short, v, n); }
  Result GetTextArray(const char16_t* const** v, u32* n) override { return Get(Text, v, n); }
  Result GetByteArray(const u8** v, u32* n) override { return Get(Byte, v, n); }
  Result GetLongLongArray(const i64** v, u32* n) override { return Get(LongLong, v, n); }
  Result GetULongLongArray(const u64** v, u32* n) override { return Get(ULongLong, v, n); }
  Result GetUndefinedArray(const u8** v, u32* n) override { return Get(Undefined, v, n); }
  // clang-format on

 private:
  /// Raw storage, aligned for every element type.
  struct alignas(u64) Cell {
    std::byte bytes[sizeof(u64)];
  };

  // The whole state in one struct, so that a swap or an assignment replaces type, elements and
  // owned storage together. For a Text the cells hold pointers into `characters`, for an Object
  // the raw pointers that `objects` keeps alive. A swap must therefore hand over the storage of
  // `characters` rather than move its units elsewhere.
  struct stCuxVariant {
    VariantType type = Empty;
    bool is_array = false;
    // Elements, not cells: 5 Shorts give a count of 5 in 2 cells.
    u32 count = 0;
    /// The elements as the getters hand them out. A scalar needs no allocation, and an empty array
    /// still has an address.
    uxContainer::pod_array<Cell, 1> cells;
    /// What the elements of a text or object value point to.
    uxContainer::pod_array<char16_t> characters;
    // Owns one reference for each pointer in the cells; destroying the value releases them.
    std::vector<Ref<CuxUnknown_i>> objects;

    // Copies raw element bytes only. Whatever text or object elements point to must be put into
    // `characters` or `objects` by the caller.
    void Store(VariantType new_type, bool as_array, const void* elements, u32 new_count,
               std::size_t element_size);

    // Does not check the type: T must match what was stored, which the Get templates verify first
    // and CopyTo ensures by its choice of accessors.
    template <class T>
    const T* Elements() const {
      return reinterpret_cast<const T*>(cells.data());
    }
  };

  // The address of the parameter is enough, as Store copies the number before the call returns.
  template <class T>
  Result Set(VariantType type, T number) {
    return SetElements(type, false, &number, 1, sizeof(T));
  }

  template <class T>
  Result Set(VariantType type, const T* numbers, u32 count) {
    return SetElements(type, true, numbers, count, sizeof(T));
  }

  template <class T>
  Result Get(VariantType type, T* element) const {
    // A wrong type, or an array where a scalar is asked for, gives the same code as a null pointer
    // and leaves the output untouched. GetLong on a Short of 5 fails rather than giving 5.
    if (!element || value_.type != type || value_.is_array) return ResultNullArgument;
    *element = *value_.Elements<T>();
    return ResultOk;
  }

  template <class T>
  Result Get(VariantType type, const T** elements, u32* count) const {
    // A scalar is refused here too, so callers must look at the array flag before they choose a
    // getter.
    if (!elements || !count || value_.type != type || !value_.is_array) return ResultNullArgument;
    *elements = value_.Elements<T>();
    *count = value_.count;
    return ResultOk;
  }

  Result SetElements(VariantType type, bool as_array, const void* elements, u32 count,
                     std::size_t element_size);
  Result SetTexts(bool as_array, std::span<const char16_t* const> texts);
  Result SetObjects(bool as_array, std::span<CuxUnknown_i* const> objects);

  // Defined in variant.cpp, where the setters that use it are, so it cannot be instantiated from
  // other sources.
  template <class Build>
  Result Replace(bool as_array, Build&& build);

  stCuxVariant value_;
};

}  // namespace cux
