/*
 * Converts between variants and the bytes of a file, using only the variant's public interface.
 * Functions that read a value take its ShapeOf first and choose a path by it: numbers, texts or an
 * object. Numbers go through VisitNumberType, which picks the accessors, and WithElements, which
 * hides whether the value is a scalar or an array. Byte order is applied to a copy of the
 * elements, so encoding numbers leaves the variant as it was.
 */
#include "runtime/value/values.h"

#include "runtime/io/stream_io.h"
#include "runtime/pod_array.h"
#include "runtime/text/conversions.h"
#include "runtime/value/variant.h"
#include "runtime/value/variant_access.h"

namespace cux {
namespace {

using enum VariantType;

bool IsRational(VariantType type) { return type == Rational || type == SRational; }

/// Turns elements as a variant holds them into those of a file, or back: the same either way.
void ConvertElements(ByteSpan bytes, VariantType type, ByteOrder order) {
  // A file has a rational's high half first, so its big-endian form is that of the 64-bit number.
  if (IsRational(type)) {
    // Traced for 1/2, the number 0x0000000100000002, on a little-endian host: the bytes 02 00 00
    // 00 01 00 00 00 become 00 00 00 01 00 00 00 02, the big-endian form. For a little-endian file
    // the second swap gives 01 00 00 00 02 00 00 00, so the numerator still comes first.
    if (kHostOrder != kBigEndian) SwapUnits(bytes, sizeof(u64));
    if (order != kBigEndian) SwapUnits(bytes, sizeof(u32));
  } else if (order != kHostOrder) {
    SwapUnits(bytes, ElementSize(type));
  }
}

/// Calls `use` with a value's elements; a scalar is one element.
template <class T, class Use>
auto WithElements(CuxVariant_i& value, bool is_array, const VariantAccessors<T>& access, Use use) {
  // For a scalar the span points at this local, so `use` must not return the span or a pointer
  // into it. For an array it points into the variant.
  T scalar{};
  const T* elements = &scalar;
  u32 count = 1;
  Check(is_array ? (value.*access.get_array)(&elements, &count) : (value.*access.get)(&scalar));
  return use(std::span(elements, count));
}

Bytes EncodeNumbers(CuxVariant_i& value, const ValueShape& shape, ByteOrder order) {
  Bytes bytes = VisitNumberType(shape.type, [&](const auto& access) {
    return WithElements(value, shape.is_array, access, [](auto elements) {
      const auto* first = reinterpret_cast<const u8*>(elements.data());
      return Bytes(first, first + elements.size_bytes());
    });
  });
  ConvertElements(bytes, shape.type, order);
  return bytes;
}

Bytes EncodeTexts(CuxVariant_i& value) {
  Bytes bytes;
  for (const std::u16string_view text : TextsOf(value)) {
    ByteWriter(bytes, kHostOrder).Append(AsBytes(ToUtf8Text(text))).U8(0);
  }
  return bytes;
}

void Decode(VariantType type, bool as_array, ByteView bytes, ByteOrder order, CuxVariant_i& out) {
  VisitNumberType(type, [&]<class T>(const VariantAccessors<T>& access) {
    // Bytes after the last whole element are ignored: 7 bytes of Short give 3 elements.
    const u32 count = as_array ? Narrow<u32>(bytes.size() / sizeof(T)) : 1;
    const ByteView stored = Slice(bytes, 0, count * sizeof(T));
    // The input may lie at any address and is read-only, so it is copied into aligned elements
    // before the swap.
    uxContainer::pod_array<T, 16> elements(count);
    const ByteSpan raw(reinterpret_cast<u8*>(elements.data()), stored.size());
    std::ranges::copy(stored, raw.begin());
    ConvertElements(raw, type, order);
    const Result result =
        as_array ? (out.*access.set_array)(elements.data(), count) : (out.*access.set)(elements[0]);
    Check(result);
  });
}

Ref<CuxBaseBlockParse_i> BlockOf(CuxVariant_i& value, const ValueShape& shape) {
  Require(!shape.is_array, ParseResultBadValueType);
  return ObjectOf<CuxBaseBlockParse_i>(value);
}

}  // namespace

Ref<CuxVariant_i> NewVariant() { return MakeObject<CuxVariant>(); }

ValueShape ShapeOf(CuxVariant_i& value) {
  u16 code = 0;
  u32 count = 0;
  Check(value.GetType(&code));
  Check(value.GetCount(&count));
  return {static_cast<VariantType>(code & VariantTypeMask), (code & VariantArrayFlag) != 0, count};
}

// A Rational gives 4 here but 8 from ElementSize, because its halves are swapped one by one.
u32 SwapUnitSize(VariantType type) { return IsRational(type) ? sizeof(u32) : ElementSize(type); }

u64 VariantByteSize(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  // Unknown codes must fail here. ElementSize gives 0 for them, which would pass for the size of
  // an empty value.
  Require(shape.type <= LongLong, ParseResultBadValueType);
  u64 size = 0;
  if (shape.type == Object) {
    Check(BlockOf(value, shape)->GetSize(&size));
  } else if (shape.type == Text) {
    // Not the length that EncodeValue gives: U+00E9 counts 2 here, a unit and its terminator, but
    // takes 3 bytes as UTF-8 with a NUL.
    for (const std::u16string_view text : TextsOf(value)) size += text.size() + 1;
  } else {
    // Widened before the product, as 0x20000000 Doubles take 2^32 bytes, which a u32 cannot hold.
    size = u64{shape.count} * ElementSize(shape.type);
  }
  return size;
}

Bytes EncodeValue(CuxVariant_i& value, ByteOrder order) {
  const ValueShape shape = ShapeOf(value);
  if (shape.type == Empty) return {};
  if (shape.type == Text) return EncodeTexts(value);
  if (shape.type != Object) return EncodeNumbers(value, shape, order);
  // VariantToStream calls back into EncodeValue only for types other than Object, so the two do
  // not recurse endlessly.
  const Ref<CuxMemoryStream_i> stream = VariantToStream(value);
  const ByteView bytes = BytesOf(*stream);
  return {bytes.begin(), bytes.end()};
}

Ref<CuxMemoryStream_i> VariantToStream(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  if (shape.type == Object) return ObjectToStream(*BlockOf(value, shape));
  return NewMemoryStream(EncodeValue(value, kLittleEndian));
}

Ref<CuxMemoryStream_i> ObjectToStream(CuxBaseBlockParse_i& block) {
  Ref<CuxMemoryStream_i> stream = NewMemoryStream();
  Check(block.WriteTo(stream.Get()));
  // Writing moved the position to the end, and readers expect to start at 0.
  SeekTo(*stream, 0);
  return stream;
}

Bytes OpaqueBytesOf(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  Require(shape.IsBytes(), ParseResultBadValueType);
  return EncodeNumbers(value, shape, kHostOrder);
}

void VariantToBytes(CuxVariant_i& value, ByteSpan buffer) {
  const Bytes bytes = OpaqueBytesOf(value);
  // A value shorter than the buffer leaves the remaining bytes untouched.
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
}

void DecodeScalar(VariantType type, ByteView bytes, ByteOrder order, CuxVariant_i& out) {
  Decode(type, false, bytes, order, out);
}

void DecodeArray(VariantType type, ByteView bytes, ByteOrder order, CuxVariant_i& out) {
  Decode(type, true, bytes, order, out);
}

void SetInteger(CuxVariant_i& out, VariantType type, u64 number) {
  Check(VisitNumberType(type, [&]<class T>(const VariantAccessors<T>& access) {
    // The cast drops the high bits: 0x12345 set as Short becomes 0x2345.
    return (out.*access.set)(static_cast<T>(number));
  }));
}

u64 IntegerOf(CuxVariant_i& value, VariantType type) {
  Require(ShapeOf(value).IsScalar(type), ParseResultBadValueType);
  return VisitNumberType(type, [&]<class T>(const VariantAccessors<T>& access) -> u64 {
    // Float and Double have no unsigned counterpart, so this branch must be left out at compile
    // time for them; they fail at run time instead.
    if constexpr (std::is_integral_v<T>) {
      T number = 0;
      Check((value.*access.get)(&number));
      // Going through the unsigned type keeps the sign from spreading: an SShort of -1 gives
      // 0xFFFF.
      return static_cast<std::make_unsigned_t<T>>(number);
    } else {
      Fail(ParseResultBadValueType);
    }
  });
}

std::vector<std::u16string_view> TextsOf(CuxVariant_i& value) {
  const ValueShape shape = ShapeOf(value);
  Require(shape.type == Text, ParseResultBadValueType);
  return WithElements(value, shape.is_array, kTextAccessors, [](auto texts) {
    // Each view ends at the text's NUL and points into the variant, so it must not be used after
    // the variant changes.
    return std::vector<std::u16string_view>(texts.begin(), texts.end());
  });
}

void SetTexts(CuxVariant_i& out, std::span<const std::u16string> texts) {
  std::vector<const char16_t*> pointers;
  pointers.reserve(texts.size());
  for (const std::u16string& text : texts) pointers.push_back(text.c_str());
  // An empty list has to take the Clear path, since CuxVariant refuses a text array of count 0.
  Check(texts.empty() ? out.Clear() : out.SetTextArray(pointers.data(), Narrow<u32>(texts.size())));
}

bool ReadOptionFlag(CuxPathBlockList_i* path) {
  u32 value = 0;
  // A null path, a failed query and a value of 0 all count as not set.
  return path && Succeeded(path->GetPathOption(kOptionExistingOnly, &value)) && value != 0;
}

}  // namespace cux
