/*
 * Pins down how variants, text conversions, strings and arrays behave at their edges: arguments
 * that alias the object itself, refused calls, byte order and malformed text. Variants are built
 * with the client helpers and mostly compared through Describe, so one string covers type, shape
 * and content. Steps taken for granted go through Must, which throws.
 */
#include <gtest/gtest.h>

#include "runtime/pod_array.h"
#include "runtime/text/conversions.h"
#include "runtime/text/portable_string.h"
#include "runtime/text/shared_wide_text.h"
#include "runtime/value/values.h"
#include "support/client.h"

namespace cux::test {
namespace {

using namespace std::string_literals;
using Type = VariantType;

TEST(Variant, EveryTypeSurvivesCloningAndCopyingOntoItself) {
  std::vector<Value> values = {Text("é"), Texts({"a", "", "b"})};
  // Codes 1 to 15 cover the thirteen number types plus Text and Object, which Scalar and Array
  // cannot make. The cast to an unsigned type wraps, so a Byte made from -7 holds 249.
  for (u16 code = 1; code <= 15; ++code) {
    const auto type = static_cast<Type>(code);
    if (type == Type::Text || type == Type::Object) continue;
    values.insert(values.end(), {Scalar(type, -7), Array(type, {1, 2, 3}), Array(type, {})});
  }
  for (const Value& value : values) {
    // Described before the copy onto itself, so the last check covers that copy too: a value lost
    // there would be missing from the clone.
    const std::string before = Describe(*value);
    Value clone;
    ASSERT_EQ(value->CopyTo(value.Get()), ResultOk);
    ASSERT_EQ(value->Clone(clone.Put()), ResultOk);
    Must(value->Clear());
    ASSERT_EQ(value->CopyTo(clone.Get()), ResultOk) << "an empty source changes nothing";
    EXPECT_EQ(Describe(*clone), before);
  }
}

TEST(Variant, ATextMayBeSetFromAPartOfItself) {
  const Value value = Text("abcd");
  const char16_t* text = nullptr;
  Must(value->GetText(&text));
  // The argument points into the value's own text, so SetText must read it before it frees or
  // overwrites the old one.
  Must(value->SetText(text + 1));
  EXPECT_EQ(Describe(*value), Describe(*Text("bcd")));
  Must(value->SetText(u"a longer text"));
  EXPECT_EQ(Describe(*value), Describe(*Text("a longer text")));
  // Setting a text over an array of texts leaves none of the array behind.
  const Value texts = Texts({"xy", "z"});
  Must(texts->SetText(u"w"));
  EXPECT_EQ(Describe(*texts), Describe(*Text("w")));
}

TEST(Variant, RefusesWhatDoesNotFitAndKeepsItsValue) {
  const Value value = Long(5);
  u16 short_number = 0;
  const u32* longs = nullptr;
  u32 count = 0;
  // An array of texts is refused for a count of 0 and for a null element, although arrays of
  // numbers may be empty.
  const char16_t* texts[] = {u"a", nullptr};
  for (const Result result :
       {value->GetShort(&short_number), value->GetLongArray(&longs, &count),
        value->GetLong(nullptr), value->SetText(nullptr), value->SetByteArray(nullptr, 0),
        value->SetObject(nullptr), value->SetTextArray(texts, 0), value->SetTextArray(texts, 2)}) {
    EXPECT_EQ(result, ResultNullArgument);
  }
  EXPECT_EQ(Describe(*value), "Long 5");
}

TEST(Variant, HoldsReferencesToItsObjects) {
  // The two extra objects are the value and the one in its array. After the inner scope the array
  // holds the last reference to that object, so SetByte destroys it by replacing the array.
  const u32 before = GetLivingObjectCount();
  const Value value = EmptyValue();
  {
    const Value object = EmptyValue();
    CuxUnknown_i* objects[] = {object.Get(), nullptr};
    Must(value->SetObjectArray(objects, 2));
  }
  Must(value->CopyTo(value.Get()));
  EXPECT_EQ(GetLivingObjectCount(), before + 2);
  Must(value->SetByte(1));
  EXPECT_EQ(GetLivingObjectCount(), before + 1);
}

TEST(Values, EncodeAndDecodeInBothByteOrders) {
  struct Case {
    Value value;
    const char* little;
    const char* big;
  };
  // A rational is two 32-bit halves, numerator first in both orders, with bytes swapped within
  // each half. Swapping all 64 bits at once would put 02000000 first in the little-endian text.
  const Case cases[] = {
      {Short(258), "0201", "0102"},
      {Array(Type::SLong, {-2, 1}), "FEFFFFFF 01000000", "FFFFFFFE 00000001"},
      {Scalar(Type::SRational, Ratio(-1, 2)), "FFFFFFFF 02000000", "FFFFFFFF 00000002"},
      {Scalar(Type::Double, 1), "000000000000F03F", "3FF0000000000000"},
  };
  for (const Case& test : cases) {
    for (const ByteOrder order : {kLittleEndian, kBigEndian}) {
      const Bytes bytes = EncodeValue(*test.value, order);
      EXPECT_EQ(AsChars(bytes), Hex(order == kBigEndian ? test.big : test.little));
      const ValueShape shape = ShapeOf(*test.value);
      const Value back = EmptyValue();
      (shape.is_array ? DecodeArray : DecodeScalar)(shape.type, bytes, order, *back);
      EXPECT_EQ(Describe(*back), Describe(*test.value));
    }
  }
  EXPECT_EQ(ContentOf(*VariantToStream(*Texts({"é", ""}))), Hex("C3A900 00"));
  EXPECT_EQ(VariantByteSize(*Texts({"é", ""})), 3);
  // The lambda returns nothing, so the refusal can reach ParserBoundary only as an exception,
  // which comes back as a result code.
  EXPECT_EQ(ParserBoundary([] { OpaqueBytesOf(*Short(1)); }), ParseResultBadValueType);
}

TEST(Conversions, NeverRefuseAText) {
  EXPECT_EQ(FromUtf8Text("C\xE9"), u"C\uFFFD");
  // The literal is split because A would otherwise count as another digit of the escape. The
  // cut-off E2 82 gives one replacement character, while C0 and 80 give one each.
  EXPECT_EQ(FromUtf8Text("\xE2\x82"
                         "A\xC0\x80\xF0\x9F\x98\x80"),
            u"\uFFFDA\uFFFD\uFFFD😀");
  EXPECT_EQ(ToUtf8Text(u"\uFEFFé€😀\xD800"), "é€😀\uFFFD");
  // A leading FFFE marks swapped units, so 4100 is read as 0041, the letter A.
  EXPECT_EQ(ToUtf8Text(u"\xFFFE\x4100\x4200"), "AB");
  EXPECT_EQ(FromAnsiText("\x80\x81\x9F\xE9"), u"€\x0081Ÿé");
  // Byte 80 belongs to the euro sign, so U+0080 becomes a question mark. The surrogate pair at the
  // end gives one mark, not two.
  EXPECT_EQ(ToAnsiText(u"€\x0080é日😀"), "\x80?\xE9??");
  EXPECT_EQ(FromShiftJisText("\x93\xFA\\~\x93"), u"日\\~\uFFFD");
  EXPECT_EQ(ToShiftJisText(u"日😀\\"), "\x93\xFA?\\");
}

TEST(Conversions, ShiftJisKeepsTheSingleBytesThatItsTablesLeaveOut) {
  const std::string bytes =
      "\x80\xA0\xFD\xFE\xFF"
      "A\x93\xFA";
  const std::u16string text =
      u"\x0080\xF8F0\xF8F1\xF8F2\xF8F3"
      u"A日";
  EXPECT_EQ(FromShiftJisText(bytes), text);
  EXPECT_EQ(ToShiftJisText(text), bytes);
  // 20 cannot follow the lead byte 81, so the lead byte alone is replaced and the blank survives.
  EXPECT_EQ(FromShiftJisText("\x81\x20\x80"), u"\uFFFD \x0080");
}

TEST(Conversions, Utf8TestLooksOnlyAtThePattern) {
  // Overlong forms, surrogates and six-byte sequences pass, since their lead and continuation
  // bytes match in number.
  for (const char* hex : {"", "41 00", "C3A9", "C080", "EDA080", "FC8480808080"}) {
    EXPECT_TRUE(IsValidUtf8(AsBytes(Hex(hex)))) << hex;
  }
  for (const char* hex : {"C3", "80", "FE808080808080", "E28241"}) {
    EXPECT_FALSE(IsValidUtf8(AsBytes(Hex(hex)))) << hex;
  }
}

TEST(SharedWideText, CopiesDoNotSeeLaterChanges) {
  SharedWideText text = SharedWideText::FromWide(u"ab");
  const SharedWideText copy = text;
  for (const char* expected : {"abé", "abéé"}) {
    text.AppendUtf8("é");
    EXPECT_EQ(text.Utf8(), expected);
  }
  text.Assign(text.Text().data() + 1);
  EXPECT_EQ(text.Utf8(), "béé");
  EXPECT_EQ(copy.Utf8(), "ab");
  text.AssignString(text.Text().substr(1));
  // The text made from six bytes ends at the embedded zero, so the x is not part of it.
  EXPECT_EQ(text.Text(), SharedWideText::FromUtf8(std::string_view("éé\0x", 6)).Text());
}

TEST(PortableString, TakesRangesOfItsOwnTextAndClonesApart) {
  const auto text = uxStringNs::CreatePortableString();
  Must(text->Assign(u"abc"));
  Ref<CuxString_i> clone;
  Must(text->Clone(clone.Put()));
  // Appending the string to itself gives abcabc, and characters 1 up to 5 of that are bcab. The
  // two refused calls after it must leave bcab in place.
  Must(text->AppendString(text.Get()));
  Must(text->AssignRange(text->GetText() + 1, text->GetText() + 5));
  EXPECT_EQ(text->AppendRange(text->GetText() + 1, text->GetText()), ResultInvalidArgument);
  EXPECT_EQ(text->AssignRange(text->GetText(), nullptr), ResultNullArgument);
  EXPECT_EQ(Utf8(text->GetText()), "bcab");
  EXPECT_EQ(clone->CompareString(text.Get()), -1);
  Must(text->CopyTo(clone.Get()));
  EXPECT_EQ(clone->CompareString(text.Get()), 0);
}

TEST(StringVector, KeepsLiveStringsInItsSlots) {
  const auto list = uxStringNs::CreatePortableStringCollection();
  for (const char16_t* text : {u"a", u"abc", u"c"}) Must(list->Add(text));
  Must(list->RemoveAt(0));
  // The list is now abc, c and a new empty string, which is a real slot that compares equal to an
  // empty text.
  Must(list->Resize(3));
  EXPECT_EQ(list->CompareAt(0, u"abd"), -1);
  EXPECT_EQ(list->CompareAt(0, u"ab"), 1);
  EXPECT_EQ(list->CompareAt(2, u""), 0);
  EXPECT_EQ(list->GetTextAt(3), nullptr);
  EXPECT_EQ(list->RemoveRange(2, 1), ResultOutOfRange);

  Ref<CuxString_i> slot;
  Ref<CuxString_i> clone;
  Must(list->GetAt(2, slot.Put()));
  // SetAt changes the string already in the slot instead of replacing the object, so the reference
  // fetched before it sees z, and appending through that reference shows in the list.
  Must(list->SetAt(2, u"z"));
  Must(slot->Clone(clone.Put()));
  Must(slot->AppendString(slot.Get()));
  EXPECT_EQ(list->GetTextAt(2), u"zz"s);
  EXPECT_EQ(clone->GetText(), u"z"s);
}

TEST(PodArray, KeepsItsElementsWhenItLeavesItsInlineStorage) {
  uxContainer::pod_array<int, 2> array;
  for (const int value : {3, 2, 1}) {
    *array.Insert(array.begin()) = value;
    // The first two passes move elements held inline. The third insertion exceeds the two inline
    // places, so that pass moves separate storage, grown to a capacity of 4.
    auto moved = std::move(array);
    array = std::move(moved);
  }
  EXPECT_EQ(std::vector(array.begin(), array.end()), (std::vector{1, 2, 3}));
  EXPECT_EQ(array.capacity(), 4);
}

}  // namespace
}  // namespace cux::test
