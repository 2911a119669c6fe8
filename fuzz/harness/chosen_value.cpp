/*
 * Turns a few script bytes into values of many shapes and sizes. ChooseShape draws the type, the
 * kind and the count, and ChooseValue fills that shape by repeating a short motif, so that even a
 * large value uses up little of the script. Numbers are decoded from the repeated raw bytes,
 * whatever they come to mean in the type.
 */
#include "harness/chosen_value.h"

#include <algorithm>

namespace cux::fuzz {
namespace {

constexpr u32 kLargeCounts[] = {255, 256, 1000, 3000, 65'400, 65'534, 66'000, 140'000};
// A text in an array is at most 255 characters long, so an array stays within 300 * 255 = 76,500.
constexpr u32 kMaxTexts = 300;
/// XML may take five bytes and an allocation for each character, which the sanitizers make slow.
constexpr u32 kMaxTextLength = 66'000;

// The last motif is half a surrogate pair, which is not valid UTF-16.
constexpr std::u16string_view kTextMotifs[] = {
    u"Zelno", u"a",      u"12", u"eng", u"<&\"'>", u"caf\u00E9", u"\u65E5\U0001F4F7",
    u" \t\n", u"\xD800",
};

/// `count` elements, in which the motif repeats.
template <class Sequence, class Motif>
Sequence Repeated(const Motif& motif, std::size_t count) {
  Sequence sequence(motif.begin(), motif.end());
  // An empty sequence would never grow by doubling, and the loop would not end.
  if (sequence.empty()) sequence.push_back(0);
  while (sequence.size() < count) {
    // The copy is needed because a container must not insert a range of its own elements.
    const Sequence half = sequence;
    sequence.insert(sequence.end(), half.begin(), half.end());
  }
  // "abc" for a count of 8 grows to 6 and 12 elements and is cut to "abcabcab". The cut may also
  // split a surrogate pair.
  sequence.resize(count);
  return sequence;
}

std::string_view ChooseMotif(Script& script) { return script.Take(1 + script.Byte() % 8); }

std::u16string ChooseText(Script& script, u32 length) {
  length = std::min(length, kMaxTextLength);
  if (script.OneIn(4)) return Repeated<std::u16string>(Widened(ChooseMotif(script)), length);
  return Repeated<std::u16string>(script.Among(kTextMotifs), length);
}

void SetChosenTexts(Script& script, const ValueShape& shape, CuxVariant_i& out) {
  // The text goes out as a C string, so a zero character in the motif ends it before the chosen
  // length.
  if (!shape.is_array) return Check(out.SetText(ChooseText(script, shape.count).c_str()));
  const std::u16string text = ChooseText(script, script.Byte());
  SetTexts(out, std::vector(std::min(shape.count, kMaxTexts), text));
}

void SetChosenNumbers(Script& script, const ValueShape& shape, CuxVariant_i& out) {
  const std::size_t count = shape.is_array ? shape.count : 1;
  const Bytes bytes = Repeated<Bytes>(ChooseMotif(script), count * ElementSize(shape.type));
  (shape.is_array ? DecodeArray : DecodeScalar)(shape.type, bytes, kLittleEndian, out);
}

}  // namespace

u32 ChooseCount(Script& script) {
  return script.OneIn(16) ? script.Among(kLargeCounts) : script.Byte() % 80;
}

ValueShape ChooseShape(Script& script) {
  constexpr u8 kTypeCount = static_cast<u8>(VariantType::LongLong) + 1;
  // Texts and bytes are what most places take.
  switch (script.Byte() % 4) {
    case 0:
      return {VariantType::Text, false, ChooseCount(script)};
    case 1:
      return {script.OneIn(2) ? VariantType::Byte : VariantType::Undefined, true,
              ChooseCount(script)};
    default:
      // Initializers in braces run from left to right, which fixes the order of the three draws.
      return {static_cast<VariantType>(script.Byte() % kTypeCount), script.OneIn(2),
              ChooseCount(script)};
  }
}

Ref<CuxVariant_i> ChooseValue(Script& script, const ValueShape& shape) {
  Ref<CuxVariant_i> value = NewVariant();
  // A type that is neither text nor has an element size draws nothing and leaves the new variant
  // as it is.
  if (shape.type == VariantType::Text) {
    SetChosenTexts(script, shape, *value);
  } else if (ElementSize(shape.type) != 0) {
    SetChosenNumbers(script, shape, *value);
  }
  return value;
}

}  // namespace cux::fuzz
