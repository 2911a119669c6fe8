/*
 * Checks the path language from text to element list. Many tests parse a text, flatten the list
 * with Describe and compare it with a literal, so the literals show what a list holds. Two ways of
 * parsing are set against each other: ParsePathString fills a list that belongs to the caller,
 * whereas ParsedPath hands out lists that share their elements but have a cursor each. Later tests
 * build lists by hand and check options, views and use from several threads.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "paths/language/query_parser.h"
#include "paths/model/path_block_list.h"
#include "paths/model/path_step.h"
#include "paths/vocabulary/tables.h"
#include "support/client.h"

namespace cux::test {
namespace {

/// Each element as "[occurrence]key[indexes]", the key in hexadecimal or as an XMP step.
std::string Describe(CuxPathBlockList_i& list) {
  std::ostringstream out;
  for (u64 i = 0; BlockInfo_i* element = list.GetAt(i); ++i) {
    if (i != 0) out << ' ';
    if (element->GetKind() == BlockKind::Xmp) {
      out << std::dec << element->GetId() << '=' << Utf8(element->GetText2()) << '|'
          << Utf8(element->GetText1()) << '|' << Utf8(element->GetText3());
    } else {
      if (element->GetOccurrence() != kNoOccurrence) out << '[' << element->GetOccurrence() << ']';
      out << std::hex << element->GetKeyValue();
    }
    // The wildcard index has all bits set, so the signed cast prints it as -1; std::dec undoes the
    // std::hex that the key left on the stream.
    for (const u32 index : IndexesOf(*element)) out << '[' << std::dec << i32(index) << ']';
  }
  return out.str();
}

/// A list of its own, which no other request shares.
Ref<CuxPathBlockList_i> CopyOf(const char16_t* text, u32 format_code) {
  Ref<CuxPathBlockList_i> list;
  Must(ParsePathString(text, list.Put(), format_code));
  return list;
}

std::string Parse(std::string_view text, u32 format_code = kFormatJpeg) {
  Ref<CuxPathBlockList_i> list;
  const Result result = ParsePathString(Wide(text).c_str(), list.Put(), format_code);
  // A failed parse must still hand out a list, and an empty one, not the elements read before the
  // error.
  EXPECT_TRUE(Succeeded(result) || list->GetCount() == 0) << text;
  return Failed(result) ? ResultName(result) : Describe(*list);
}

TEST(PathLanguage, ReadsEveryFormOfElement) {
  // A leading slash adds the root element 10200. Numbers follow C, so 010 is 8, and a key keeps
  // its low 32 bits: 4294967301 is 2^32 + 5 and prints as 5. Behind <xmpseq>, {uint=2} is an index
  // and not a key. Text around an option is dropped up to the comma.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "10200"},
      {"/app1/ifd/", "10200 ffe1 10206"},
      {"[1]ifd/{ushort=0x010F}[2][0]", "[1]10206 10f[2][0]"},
      {"ifd[*]", "10206[-1]"},
      {"{int=010}/{char=127}/{longlong=4294967301}", "8 7f 5"},
      {"{uint=0xFFE0}/version", "ffe0 10300"},
      {"<bmpprop>offbits/<foo>width", "10175 10178"},
      {"xmp/dc:title/{'de-DE'}", "2bc 5501=dc|title| 5507=||de-DE"},
      {"xmp/<xmpseq>dc:creator/{uint=2}/x", "2bc 5504=dc|creator| 5506=||[2] 5501=|x|"},
      {"dropped@[2:1]too,/ifd", "10200 10206"},
      {"/$(MODELID)", "10200 ffe1 10201 10206 8769 927c 10"},
  };
  for (const auto& [text, elements] : cases) EXPECT_EQ(Parse(text), elements) << text;
  // Box names become their four ASCII bytes, with an underscore standing for a space: url_ ends in
  // 20.
  EXPECT_EQ(Parse("moov/trak/url_/Padding", kFormatZr3), "6d6f6f76 7472616b 75726c20 108ce");
}

TEST(PathLanguage, NamesWhatIsWrong) {
  // Similar texts can fail for different reasons: {uint=-1} is refused as a number, while
  // {short=-1} reads as one and is refused as an element. Names are case-sensitive, so $(modelid)
  // and /IFD are unknown although $(MODELID) and /ifd parse.
  const std::pair<Result, std::vector<const char*>> cases[] = {
      {ResultInvalidArgument, {""}},
      {ResultPathBadNumber,
       {"{uchar=256}", "{uint=08}", "{uint=0X10}", "{uint=-1}", "{uint=0x}", "[]ifd", "ifd[x]",
        "{ulonglong=18446744073709551616}", "@[2:1g],/", "@[1x],/"}},
      {ResultPathUnclosedMacro, {"$(MODELID"}},
      {ResultPathMacroNotFound, {"/$(modelid)"}},
      {ResultPathMacroTooDeep, {"$(MODELID)$(MODELID)$(MODELID)$(MODELID)$(MODELID)$(IFD)"}},
      {ResultPathMalformed,
       {"/app1//ifd", "{UINT=1}", "{uint=}", "{uint}", "<bmpprop>", "[1]", "ifd[1", "ifd{uint=1}",
        "{'en'}", "/xmp/dc:title[0]", "/xmp/<xmpbag>dc:subject[1]", "<ifd>[1]<ifd>ifd", "@[2:1],"}},
      {ResultPathBadIndex,
       {"[*]ifd", "ifd[-1]", "ifd[]", "{}", "ifd[1][*]", "ifd['a:b']", "meta/ilst['a:b'][1]",
        "meta/ilst[\"a:b']", "xmp/a:b/{''}"}},
      {ResultPathDuplicateIndex, {"ifd[1][1]"}},
      {ResultPathBadName, {"xmp/-dc:title", "xmp/dc:", "xmp/dc:a:b", "xmp/dc:é"}},
      {ResultPathNameNotFound, {"/IFD", "/free", "ifd$x", "@[2:1],@[3:1],/ifd"}},
      {ResultPathBadQuotedText, {"/moov/meta/ilst['index']", "meta/ilst['a:b:c']"}},
      {ResultPathBadElement, {"{uint=0x80000000}", "{char=0x80}", "{short=-1}"}},
      {ResultPathBadAttribute, {"@[2:1]/ifd", "@[2:1,],/ifd", "@[2],/ifd", "@[2:1:1],/ifd"}},
      {ResultPathEmptyArgument, {"@[0:1],/ifd"}},
  };
  for (const auto& [code, texts] : cases) {
    for (const char* text : texts) EXPECT_EQ(Parse(text), ResultName(code)) << text;
  }
  EXPECT_EQ(Parse("/$(IFD)", kFormatNone), "ResultPathNoMacroTable");
  EXPECT_EQ(Parse("/$(IFD)", kFormatZr2 + 1), "ResultPathNoMacroTable");
}

TEST(Vocabulary, EveryMacroParsesUnderItsFormat) {
  for (const MacroTable& table : MacroTableList) {
    for (const MacroRow& macro : table.rows) {
      const std::string text = "/$(" + Utf8(macro.name) + ")";
      EXPECT_TRUE(Parse(text, table.code).starts_with("10200 ")) << text << table.code;
    }
  }
}

TEST(Vocabulary, NamesACodeByItsParent) {
  // One number can have several names, so the parent decides. A code without a name falls back on
  // a form that the parser reads, with the number in decimal: 0x8769 is 34665.
  EXPECT_EQ(GetElementName(0x10500, ElementId::None), u"sof");
  EXPECT_EQ(GetElementName(0x10500, ElementId::Mpf), u"type");
  EXPECT_EQ(GetElementName(0x10836, ElementId::None), u"XMP");
  EXPECT_EQ(GetElementName(FourCC("udta"), ElementId::Moov), u"udta");
  EXPECT_EQ(GetElementName(0x8769, ElementId::App0), u"{uint=34665}");
}

TEST(PathList, CopiesCarryEverything) {
  const auto list = ParsedPath(u"@[2: 0x10,2:5,3:1],/moov/meta/[1]ilst['key:a b,key:c,lang:']", 0);
  Ref<CuxPathBlockList_i> copy;
  ASSERT_EQ(list->Clone(copy.Put(), false), ResultOk);
  EXPECT_EQ(Describe(*copy), Describe(*list));
  EXPECT_EQ(Utf8(copy->GetAt(1)->GetName()), "moov");
  // Spaces inside a selector are dropped and the first of two equal keys wins, so a b reads as ab
  // and c is passed over. Options do the same: key 2 keeps 0x10, which is 16, and not 5.
  EXPECT_EQ(Utf8(SelectorsOf(*copy->GetAt(3))->GetSelector(u"key")), "ab");
  EXPECT_EQ(Utf8(SelectorsOf(*copy->GetAt(3))->GetSelector(u"lang")), "");
  EXPECT_EQ(copy->GetCategory(), 0x801);
  for (const auto& [key, expected] : {std::pair{0U, 2U}, {2, 16}, {3, 1}}) {
    u32 value = 0;
    EXPECT_EQ(copy->GetPathOption(key, &value), ResultOk);
    EXPECT_EQ(value, expected);
  }

  const auto xmp = ParsedPath(u"/<xmpalt>dc:title/{'fr'}", kFormatNone, PathContext::Xmp);
  ASSERT_EQ(copy->CopyFrom(xmp.Get()), ResultOk);
  EXPECT_EQ(Describe(*copy), "10200 5502=dc|title| 5507=||fr");
}

TEST(PathList, ParsedTextsAreSharedButReadApart) {
  // The same text under other macros, or as XMP, is another path.
  const auto jpeg = ParsedPath(u"/$(IFD)", kFormatJpeg);
  const auto tiff = ParsedPath(u"/$(IFD)", kFormatTiff);
  EXPECT_EQ(Describe(*jpeg), Describe(*CopyOf(u"/app1/tiff/ifd", kFormatJpeg)));
  EXPECT_EQ(Describe(*tiff), "10200 10206");
  EXPECT_EQ(Describe(*ParsedPath(u"/ifd", kFormatNone)), "10200 10206");
  EXPECT_NE(Describe(*ParsedPath(u"/ifd", kFormatNone, PathContext::Xmp)), "10200 10206");

  const auto again = ParsedPath(u"/$(IFD)", kFormatJpeg);
  // Equal requests share their elements, down to the same pointer, but moving the cursor of one
  // leaves the other at 0.
  EXPECT_EQ(again->GetAt(1), jpeg->GetAt(1));
  EXPECT_TRUE(jpeg->MoveTo(2));
  EXPECT_EQ(again->GetCurrentIndex(), 0);
  EXPECT_TRUE(jpeg->MoveTo(jpeg->GetCount()));
  EXPECT_EQ(jpeg->Next(), nullptr);
  EXPECT_EQ(Utf8(again->GetPathText()), "/$(IFD)");

  // Nothing that one request does reaches another's path.
  EXPECT_EQ(again->Clear(), ResultNotSupported);
  EXPECT_EQ(Query<CuxPathBlockListInternal_i>(*again)->SetPathText(u"/"), ResultNotSupported);
  EXPECT_EQ(Describe(*ParsedPath(u"/$(IFD)", kFormatJpeg)), Describe(*jpeg));
  EXPECT_EQ(ParserBoundary([] { ParsedPath(u"/$(NONE)", kFormatJpeg); }), ResultPathMacroNotFound);
  EXPECT_EQ(ParserBoundary([] { ParsedPath(nullptr, kFormatJpeg); }), ResultNullArgument);
}

TEST(PathList, EveryThreadGetsThePathOfItsTextFormatAndContext) {
  // More paths than a thread or the table of all threads holds, some of them one text under
  // another format or context, so that threads push each other's paths out while they read.
  struct Case {
    std::u16string text;
    u32 format_code;
    PathContext context;
    std::string expected;
  };
  std::vector<Case> cases;
  for (int tag = 0; tag < 40; ++tag) {
    const std::u16string text = Wide("/$(IFD)/{ushort=" + std::to_string(0x100 + tag) + "}");
    for (const u32 format_code : {kFormatJpeg, kFormatTiff}) {
      // CopyOf gives a list that no other request shares, so the expected texts cannot inherit an
      // error from the shared paths under test.
      cases.push_back(
          {text, format_code, PathContext::File, Describe(*CopyOf(text.c_str(), format_code))});
    }
  }
  for (const char* text : {"/ifd", "/<xmpalt>dc:title/{'fr'}"}) {
    Ref<CuxPathBlockList_i> xmp = CreatePathBlockList();
    Must(
        CuxQueryParser(PathContext::Xmp).ParsePathInto(Wide(text).c_str(), xmp.Get(), kFormatNone));
    cases.push_back({Wide(text), kFormatNone, PathContext::Xmp, Describe(*xmp)});
    cases.push_back({Wide(text), kFormatNone, PathContext::File,
                     Describe(*CopyOf(Wide(text).c_str(), kFormatNone))});
  }

  constexpr std::size_t kThreads = 8;
  // Each thread writes its own slot, and nothing reads the slots until all threads have been
  // joined, so no lock is needed.
  std::vector<Ref<CuxPathBlockList_i>> left_behind(kThreads);
  std::vector<int> wrong(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The 40 tags under two formats and the four XMP-loop cases make 84, so a thread takes 336
      // steps. Integer division makes the walks differ: thread 0 visits 0, 0, 1, 1, 2, 2, while
      // thread 1 visits 1, 2, 4, 5, 7.
      for (std::size_t i = 0; i < 4 * cases.size(); ++i) {
        // Each thread walks the cases in an order of its own, some of them twice in a row.
        const Case& one = cases[(i * (2 * t + 1) / 2 + t) % cases.size()];
        wrong[t] +=
            Describe(*ParsedPath(one.text.c_str(), one.format_code, one.context)) != one.expected;
      }
      left_behind[t] = ParsedPath(cases[t].text.c_str(), cases[t].format_code, cases[t].context);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads));
  // A path outlives the thread that asked for it.
  for (std::size_t t = 0; t < kThreads; ++t)
    EXPECT_EQ(Describe(*left_behind[t]), cases[t].expected);
}

TEST(PathList, IsBuiltElementByElement) {
  const auto list = CreatePathBlockList();
  EXPECT_EQ(list->CreateBlockInfo(BlockKind{5}), nullptr);
  for (const BlockKind kind :
       {BlockKind::Key, BlockKind::Xmp, BlockKind::Macro, BlockKind::ItemList}) {
    Must(list->AppendBlock(list->CreateBlockInfo(kind)));
    // Next returns the element at the cursor and then moves on, so after each append it gives the
    // new element. After the loop, Prev gives the item list.
    BlockInfo_i& element = *list->Next();
    element.SetText1(u"name");
    for (const u32 index : {2, 1, 2}) element.AddIndex(index);
    EXPECT_EQ(element.GetIndexCount(), kind == BlockKind::Macro ? 0 : 3);
    // The index 2 was added twice. A macro takes no indexes at all, and an item list keeps its
    // three but accepts the repeat. The comparison relies on the order of the enum.
    EXPECT_EQ(element.Validate(),
              kind <= BlockKind::Xmp ? BlockValidity::DuplicateIndex : BlockValidity::Valid);
  }

  auto& selectors =
      *static_cast<MetaILstBlockInfo_i*>(list->Prev()->GetExtensionMutable(kItemListExtension));
  Ref<CuxStringVector_i> keys;
  Must(selectors.CreateStringVector(keys.Put()));
  EXPECT_EQ(selectors.GetSelectorKeys(keys.Get()), ResultFailed);
  EXPECT_EQ(selectors.AddSelectors(keys.Get(), keys.Get()), ResultInvalidArgument);
  // Keys differ by case and may be empty, but a repeat is refused. They come back sorted, A before
  // a, and the empty key adds nothing to the joined text.
  for (const char16_t* key : {u"a", u"", u"A"}) Must(selectors.AddSelector(key, u"1"));
  EXPECT_EQ(selectors.AddSelector(u"a", u"2"), ResultFailed);
  Must(selectors.GetSelectorKeys(keys.Get()));
  EXPECT_EQ(Utf8(keys->GetTextAt(0)) + Utf8(keys->GetTextAt(1)) + Utf8(keys->GetTextAt(2)), "Aa");
}

TEST(PathList, OptionsComeAndGo) {
  const auto list = CreatePathBlockList();
  EXPECT_EQ(list->ClearPathOptions(), ResultPathNoEntry);
  for (const u32 key : {2, 3}) Must(list->SetPathOption(key, 1));
  // Key 0 cannot be removed, unlike 2 and 3. Removing 2 leaves 3 in place, so the later clear
  // succeeds, whereas the one on the new list had nothing to clear.
  EXPECT_EQ(list->RemovePathOption(0), ResultNotSupported);
  EXPECT_EQ(list->RemovePathOption(2), ResultOk);
  EXPECT_EQ(list->RemovePathOption(2), ResultPathNoEntry);
  EXPECT_EQ(list->ClearPathOptions(), ResultOk);
  EXPECT_EQ(list->CopyPathOptionsTo(CreatePathBlockList().Get()), ResultPathNoOptions);
}

TEST(PathList, AViewHasItsOwnCursorAndChangesNothing) {
  auto list = ParsedPath(u"/app1/ifd", kFormatJpeg);
  Ref<CuxPathBlockList_i> view;
  Must(list->CreateView(view.Put()));
  EXPECT_TRUE(list->MoveTo(3));
  // Unlike the list, the view refuses the position behind its last element, so its cursor stays at
  // 0.
  EXPECT_FALSE(view->MoveTo(3));
  EXPECT_EQ(list->Next(), nullptr);
  EXPECT_EQ(list->Prev(), list->GetAt(2));
  EXPECT_EQ(view->Clear(), ResultNotSupported);
  EXPECT_EQ(CreatePathBlockList()->CopyFrom(view.Get()), ResultNoInterface);
  list.Reset();
  {
    // The view has to work without its list by now. The step moves the cursor past app1, element
    // 1, to 2, and its destructor puts it back to 0.
    const PathStep step(view.Get());
    EXPECT_TRUE(step.Is(Key::App1));
    EXPECT_EQ(view->GetCurrentIndex(), 2);
  }
  EXPECT_EQ(view->GetCurrentIndex(), 0);
}

}  // namespace
}  // namespace cux::test
