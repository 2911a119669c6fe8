/*
 * Turns the text of one path element into a block info object. RunStateMachine walks the
 * characters through a transition table and hands each finished part to the method that reads it,
 * and those methods fill element_. The names allowed depend on table_ for the current element and
 * next_table_ for the one after it, so one parser must take the elements of a path in order.
 * Broken syntax ends in a path result code, while a bad number throws bad_num_cast.
 */
#include "paths/language/element_parser.h"

#include <algorithm>
#include <string>

#include "paths/language/numbers.h"
#include "paths/model/block_info.h"
#include "runtime/object/boundary.h"

namespace cux {
namespace {

using Text = std::u16string_view;

// An element is [n], <kind>, a name or a {key}, and [selectors]; all but the name or key optional.
enum State : u8 {
  // The order is that of the rows of kTransitions. Bad stays last because it has no row and its
  // value is the row count.
  Start,
  Name,
  Dollar,
  Leading,
  AfterLeading,
  Kind,
  AfterKind,
  Brace,
  AfterBrace,
  Trailing,
  AfterTrailing,
  Bad,
};

/// The columns of the table behind the first, which stands for every other character.
constexpr Text kSpecialCharacters = u"$<>[]{}()";

// Macros are expanded before a path is split, so no parenthesis is left that has a meaning.
// clang-format off
constexpr State kTransitions[Bad][kSpecialCharacters.size() + 1] = {
  //                  other     $       <     >          [         ]              {      }           (    )
  /* Start */         {Name,     Dollar, Kind, Bad,       Leading,  Bad,           Brace, Bad,        Bad, Bad},
  /* Name */          {Name,     Dollar, Bad,  Bad,       Trailing, Bad,           Bad,   Bad,        Bad, Bad},
  /* Dollar */        {Dollar,   Dollar, Bad,  Bad,       Bad,      Bad,           Bad,   Bad,        Bad, Bad},
  /* Leading */       {Leading,  Bad,    Bad,  Bad,       Bad,      AfterLeading,  Bad,   Bad,        Bad, Bad},
  /* AfterLeading */  {Name,     Bad,    Kind, Bad,       Bad,      Bad,           Brace, Bad,        Bad, Bad},
  /* Kind */          {Kind,     Bad,    Bad,  AfterKind, Bad,      Bad,           Bad,   Bad,        Bad, Bad},
  /* AfterKind */     {Name,     Bad,    Bad,  Bad,       Leading,  Bad,           Brace, Bad,        Bad, Bad},
  /* Brace */         {Brace,    Bad,    Bad,  Bad,       Bad,      Bad,           Bad,   AfterBrace, Bad, Bad},
  /* AfterBrace */    {Bad,      Bad,    Bad,  Bad,       Trailing, Bad,           Bad,   Bad,        Bad, Bad},
  /* Trailing */      {Trailing, Bad,    Bad,  Bad,       Bad,      AfterTrailing, Bad,   Bad,        Bad, Bad},
  /* AfterTrailing */ {Bad,      Bad,    Bad,  Bad,       Trailing, Bad,           Bad,   Bad,        Bad, Bad},
};
// clang-format on

constexpr auto kColumnOfAscii = [] {
  std::array<u8, 128> columns = {};
  u8 column = 0;
  // Column 0 is left for ordinary characters, so '$' gets 1, '[' gets 4 and ')' gets 9.
  for (const auto special : kSpecialCharacters) columns[special] = ++column;
  return columns;
}();

State NextState(State state, char16_t character) {
  return kTransitions[state][character < kColumnOfAscii.size() ? kColumnOfAscii[character] : 0];
}

bool IsQuote(char16_t character) { return character == u'\'' || character == u'"'; }

u32 ParseIndex(Text text) {
  // "010" is octal and gives 8. A negative number gives the path code, but text that is no number,
  // or one above 2147483647, throws bad_num_cast.
  const i32 index = ParseInt32Text(text);
  Require(index >= 0, ResultPathBadIndex);
  return index;
}

u32 ParseOccurrence(Text text) {
  // Without this test an asterisk would reach the number parser and throw bad_num_cast instead of
  // giving a path code.
  Require(!text.starts_with(u'*'), ResultPathBadIndex);
  return ParseIndex(text);
}

template <class T>
i32 ParseKeyAs(Text text) {
  // The range of T is checked before the cast. A uint of 0x80000000 passes that check but turns
  // negative here, and ParseKey refuses it.
  return static_cast<i32>(ParseNumberText<T>(text));
}

struct KeyType {
  Text name;
  i32 (*parse)(Text);
};

constexpr KeyType KeyTypeNames[] = {
    {u"ushort", ParseKeyAs<u16>},
    {u"uint", ParseKeyAs<u32>},
    {u"char", [](Text text) -> i32 { return ParseCharText(text); }},
    {u"uchar", ParseKeyAs<u8>},
    {u"short", ParseKeyAs<i16>},
    {u"int", ParseKeyAs<i32>},
    {u"long", ParseKeyAs<i32>},
    {u"ulong", ParseKeyAs<u32>},
    {u"longlong", ParseKeyAs<i64>},
    {u"ulonglong", ParseKeyAs<u64>},
};

/// "type=value".
u32 ParseKey(Text text) {
  const std::size_t equals = text.find(u'=');
  // Without '=' find gives npos, so this one test refuses both a missing '=' and an empty value.
  // For "ushort=274" it compares 6 with 9.
  Require(equals < text.size() - 1, ResultPathMalformed);
  const KeyType* type = std::ranges::find(KeyTypeNames, text.substr(0, equals), &KeyType::name);
  Require(type != std::end(KeyTypeNames), ResultPathMalformed);
  const i32 key = type->parse(text.substr(equals + 1));
  Require(key >= 0, ResultPathBadElement);
  return key;
}

/// An XML name, which the toolkit would refuse (and print) otherwise. Only ASCII is taken.
std::u16string CheckedXmpName(Text name) {
  const auto is_start = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
  };
  const auto is_allowed = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'.' || c == u'_';
  };
  Require(!name.empty() && is_start(name.front()) && std::ranges::all_of(name, is_allowed),
          ResultPathBadName);
  return std::u16string(name);
}

/// "key:value,key:value", without the quotes around it.
void ParseItemListSelectors(Text text, MetaILstBlockInfo_i& selectors) {
  std::u16string key;
  std::u16string value;
  bool in_value = false;
  const auto add_pair = [&] {
    // Fails when no colon came since the last comma, which also refuses an empty text and a comma
    // at the end.
    Require(in_value, ResultPathBadQuotedText);
    // A repeated key keeps its first value.
    const Result result = selectors.AddSelector(key.c_str(), value.c_str());
    if (result != ResultFailed) Check(result);
    key.clear();
    value.clear();
    in_value = false;
  };
  // Spaces and tabs are dropped even inside a key or value: "a b: c" gives the pair "ab" and "c".
  for (const char16_t character : text) {
    Require(!IsQuote(character) && !(character == u':' && in_value), ResultPathBadQuotedText);
    if (character == u',') {
      add_pair();
    } else if (character == u':') {
      in_value = true;
    } else if (character != u' ' && character != u'\t') {
      (in_value ? value : key) += character;
    }
  }
  add_pair();
}

}  // namespace

std::unique_ptr<BlockInfo_i> ElementParser::ParseElement(Text text) {
  if (text.empty()) {
    ElementWithId(ElementId::FileRoot).SetKeyValue(Key::FileRoot);
  } else {
    RunStateMachine(text);
    Validate();
    // Switched only once the element is complete, because InXmp and the lookups read table_ while
    // it is built. If this element chose no next table, an earlier choice still held in
    // next_table_ applies.
    table_ = next_table_.value_or(table_);
    NameBlockInfo(*element_, text);
  }
  // The move leaves element_ null, which tells the methods that the next element has not begun.
  return std::move(element_);
}

void ElementParser::RunStateMachine(Text text) {
  std::optional<u32> occurrence;
  // A [*] remembered from the previous element would make the first selector of this one fail.
  last_selector_ = Selector::None;
  State state = Start;
  std::size_t first = 0;  // Of the part being read.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const State next = NextState(state, text[i]);
    if (next == state) continue;
    Require(next != Bad, ResultPathMalformed);

    // An XMP name takes no brackets, before it or behind it.
    if (next == Leading || (next == Trailing && state == Name)) {
      const bool is_xmp = InXmp() || (element_ && element_->GetKind() == BlockKind::Xmp);
      Require(!is_xmp, ResultPathMalformed);
    }
    const Text part = text.substr(first, i - first);
    // An XMP name has been refused above, so only the end of the text must choose between the two
    // name methods.
    if (state == Name && next == Trailing) BuildNameElement(part);
    if (state == Leading) occurrence = ParseOccurrence(part);
    if (state == Kind) BuildKindElement(part);
    if (state == Brace) BuildBraceElement(part);
    if (state == Trailing) ParseTrailingSelector(part);
    // A name includes the character that began it; other parts start behind their opening bracket.
    // "[2]{ushort=274}[0]" yields "2", "ushort=274" and "0".
    first = next == Name || next == Dollar ? i : i + 1;
    state = next;
  }

  // A name that ends the text has no character behind it to trigger the loop. A text that stops
  // after "[2]" or a kind names nothing and is malformed.
  if (state == Name || state == Dollar) {
    InXmp() ? BuildXmpNameElement(text.substr(first)) : BuildNameElement(text.substr(first));
  } else {
    Require(state == AfterBrace || state == AfterTrailing, ResultPathMalformed);
  }
  // Kept until now because the leading selector can come before there is an element. Every end
  // state accepted above has built one.
  if (occurrence) element_->SetOccurrence(*occurrence);
}

BlockInfo_i& ElementParser::ElementWithId(u32 id) {
  // The first id fixes the kind of the object; a name behind a kind changes only the id.
  if (!element_) element_ = NewBlockInfo(KindOfElement(id));
  element_->SetId(id);
  return *element_;
}

void ElementParser::BuildNameElement(Text name) {
  const BlockNameRow* row = vocabulary_.FindRowByName(table_, name);
  Require(row != nullptr, ResultPathNameNotFound);
  next_table_ = row->children;
  ElementWithId(row->id).SetKeyValue(row->code);
}

void ElementParser::BuildXmpNameElement(Text name) {
  // If a kind has already made the element, it keeps its id and only receives the names.
  if (!element_) {
    ElementWithId(ElementId::XmpProperty);
    next_table_ = NameTable::XmpContext;
  }
  // Only the first colon splits: "dc:title" gives "dc" and "title", while "a:b:c" fails because
  // "b:c" is no valid name.
  if (const std::size_t colon = name.find(u':'); colon != Text::npos) {
    element_->SetText2(CheckedXmpName(name.substr(0, colon)).c_str());
    name.remove_prefix(colon + 1);
  }
  element_->SetText1(CheckedXmpName(name).c_str());
}

void ElementParser::BuildBraceElement(Text text) {
  Require(!text.empty(), ResultPathBadIndex);
  if (IsQuote(text.front())) {
    Require(InXmp(), ResultPathMalformed);
    const Text rest = text.substr(1);
    const std::u16string language(rest.substr(0, rest.find(text.front())));
    ElementWithId(ElementId::XmpLanguage).SetText3(language.c_str());
    return;
  }
  const u32 key = ParseKey(text);
  if (InXmp()) {
    ElementWithId(ElementId::XmpItem);
  } else if (!element_) {
    // Unlike an unknown name, a code without a row is accepted, with the id None.
    const BlockNameRow* row = vocabulary_.FindRowByCode(table_, key);
    if (row) next_table_ = row->children;
    ElementWithId(row ? row->id : ElementId::None);
  }
  element_->SetKeyValue(key);
}

void ElementParser::BuildKindElement(Text name) {
  const KindRow* kind = vocabulary_.FindKind(name);
  // An unknown kind is ignored, and the element is read as if it were absent.
  if (!kind) return;
  // Applies within this element already: the name or key behind the kind is looked up in the new
  // table.
  table_ = kind->table.value_or(table_);
  if (kind->id == ElementId::None) return;
  // Two kinds can occur with a selector between them, as in "<a>[1]<b>", but only one may make the
  // element.
  Require(!element_, ResultPathMalformed);
  ElementWithId(kind->id);
  if (const BlockNameRow* row = vocabulary_.FindParentById(table_, kind->id)) {
    next_table_ = row->children;
  }
}

void ElementParser::ParseTrailingSelector(Text text) {
  Require(!text.empty(), ResultPathBadIndex);
  const u32 id = element_->GetId();
  // Other covers both [*] and quoted text, so [0][1] passes while [*][0] and [0][*] fail.
  Selector selector = Selector::Other;
  if (IsQuote(text.front())) {
    Require(id == ElementId::Ilst && text.find(text.front(), 1) == text.size() - 1,
            ResultPathBadIndex);
    if (void* selectors = element_->GetExtensionMutable(kItemListExtension)) {
      ParseItemListSelectors(text.substr(1, text.size() - 2),
                             *static_cast<MetaILstBlockInfo_i*>(selectors));
    }
  } else if (text == u"*") {
    element_->AddIndex(kAllIndexes);
  } else {
    element_->AddIndex(ParseIndex(text));
    selector = Selector::Number;
  }
  // Only numbers can be chained.
  Require(last_selector_ == Selector::None ||
              (last_selector_ == Selector::Number && selector == Selector::Number),
          ResultPathBadIndex);
  last_selector_ = selector;
}

// Translates the element's own verdict into path codes; a missing language and a missing index
// share one.
void ElementParser::Validate() const {
  switch (element_->Validate()) {
    case BlockValidity::Valid:
      return;
    case BlockValidity::NoName:
      Fail(ResultPathBadName);
    case BlockValidity::DuplicateIndex:
      Fail(ResultPathDuplicateIndex);
    case BlockValidity::NoLanguage:
    case BlockValidity::NoIndex:
      Fail(ResultPathBadIndex);
    case BlockValidity::OutOfMemory:
      Fail(ResultOutOfMemory);
    case BlockValidity::Unexpected:
      Fail(ResultUnexpectedException);
  }
}

}  // namespace cux
