// The 'meta' box: keys, items, their values and their locales.

#include <functional>

#include "movies.h"

namespace cux::test {
namespace {

// Countries are two ASCII letters, 'U' 0x55 and 'S' 0x53. A language packs three letters into five
// bits each, counting from a = 1: "jpn" is 10, 16, 14, hence 0x2800 + 0x200 + 0xE = 0x2A0E.
constexpr std::uint16_t kUs = 0x5553;
constexpr std::uint16_t kFrance = 0x4652;
constexpr std::uint16_t kJapanese = 0x2A0E;

// Further selectors can follow the key, so "a,ctry:US" asks for the value of key "a" for that
// country.
Blob Keyed(std::string_view selectors) { return "/moov/meta/ilst['key:" + Blob(selectors) + "']"; }
// An item names its key by a number that counts from 1, while the paths count keys and items from
// 0. Data type 1 is UTF-8 text.
Blob TextItem(std::uint32_t key, std::string_view text) { return ItemBox(key, DataBox(1, text)); }

/// A movie whose 'meta' box has the same size whatever it holds.
Blob Movie(const std::vector<Blob>& keys, const Blob& items, const Blob& tables = {}) {
  // The free box fills the boxes up to 400 bytes. An edit that adds bytes to the items must take
  // them from there, which lets a whole expected movie be compared. The parts must stay below 400
  // bytes, or the subtraction would wrap around.
  const Blob boxes = tables + KeysBox(keys) + Box("ilst", items);
  return Mov(MetaBox(boxes + FreeBox(400 - boxes.size())));
}

TEST(MetaBox, ListsAndReadsItsPartsByPosition) {
  const Blob first = ItemBox(1, Box("name", "n") + DataBox(1, "a") + DataBox(1, "b", kUs));
  const Document file(Movie({"one", "twö"}, first + TextItem(2, "c")));
  EXPECT_EQ(file.Names("/moov/meta"), "[0]hdlr [0]keys [0]ilst");
  EXPECT_EQ(file.Names("/moov/meta/ilst"), "[0]ItemStruct [1]ItemStruct");
  // The values are listed in front of the name although the name comes first in the file; a save
  // writes them in that order too.
  EXPECT_EQ(file.Names("/moov/meta/ilst/ItemStruct"), "[0]data [1]data name");
  EXPECT_EQ(file.Get("/moov/meta/keys/[1]mdta"), "Text twö");
  EXPECT_EQ(file.Get("/moov/meta/keys/mdta[0]"), "ParseResultNotImplemented");
  EXPECT_EQ(file.Get("/moov/meta/ilst/[0]ItemStruct/[1]data"), "Text b");
  EXPECT_EQ(file.Get("/moov/meta/ilst/[2]ItemStruct"), "ParseResultNotFound");
  EXPECT_EQ(file.GetBytes("/moov/meta/ilst/ItemStruct"), first);
  // Bytes 4 to 7 of an item hold its key number in big-endian order, so byte 7 is the 2 of the
  // second key.
  EXPECT_EQ(file.Get("/moov/meta/ilst/[1]ItemStruct[7]"), "Byte 2");
  EXPECT_EQ(file.GetTree("/moov/meta").Get("/<metaprop>ilst['key:one']"), "Text a");
}

TEST(MetaBox, EditsItsPartsByPosition) {
  const Document file(Movie({"one"}, ItemBox(1, Box("name", "n") + DataBox(1, "a"))));
  // The item has one value, so position 1 would append the next one, but position 2 would leave a
  // gap.
  EXPECT_EQ(file.Set("/moov/meta/ilst/ItemStruct/[2]data", Text("x")), ParseResultNotFound);
  EXPECT_EQ(file.Set("/moov/meta/ilst/[1]ItemStruct/data", Scalar(VariantType::Rational, 1)),
            ParseResultBadValueType);
  EXPECT_EQ(file.Set("/moov/meta/ilst/[1]ItemStruct", Text("x")), ParseResultNotImplemented);
  EXPECT_EQ(file.Flags(), "");

  Must(file.Set("/moov/meta/ilst/ItemStruct/[1]data", Short(7)));
  // For keys and items a position past the end simply appends: 7 becomes the second key, and 5
  // below the second item, which gets the number of that key.
  Must(file.Set("/moov/meta/keys/[7]mdta", Text("two")));
  Must(file.Set("/moov/meta/ilst/[5]ItemStruct/data", Text("b")));
  // The Short is stored as an unsigned integer, type 22, in two big-endian bytes.
  const Blob first = ItemBox(1, DataBox(1, "a") + DataBox(22, Be16(7)) + Box("name", "n"));
  ExpectSavedAs(file, Movie({"one", "two"}, first + TextItem(2, "b")));

  Must(file.Remove("/moov/meta/ilst/ItemStruct"));
  ExpectSavedAs(file, Movie({"one", "two"}, TextItem(2, "b")));
  Must(file.Remove("/moov/meta/ilst"));
  EXPECT_EQ(file.SavedAndReopened().Names("/moov/meta"), "[0]hdlr [0]keys");
  EXPECT_EQ(file.Get(Keyed("one")), "ParseResultInvalidRequest");
  // The list is created again for the new item. Keys "one" and "two" have lost their items but
  // keep their places, so "three" gets number 3.
  Must(file.Set(Keyed("three"), Text("c")));
  ExpectSavedAs(file, Movie({"one", "two", "three"}, TextItem(3, "c")));
}

TEST(MetaBox, TheOptionToCreateNothingKeepsEveryKeyItemAndValue) {
  const Blob movie = Movie({"a"}, TextItem(1, "A"));
  const Document file(movie);
  for (const Blob& path : {Keyed("b"), Blob("/moov/meta/ilst/[1]ItemStruct/data"),
                           Blob("/moov/meta/ilst/ItemStruct/[1]data"),
                           Blob("/moov/meta/ilst/ItemStruct/name"), Blob("/moov/udta/XMP_")}) {
    // Each path would need something new: a key, an item, a second value, a name or a box in the
    // user data. The option refuses all five, while the existing value below can still be changed.
    EXPECT_EQ(file.Set("@[2:1]," + path, Text("x")), ParseResultNotCreated) << path;
  }
  EXPECT_EQ(file.Flags(), "");
  Must(file.Set("@[2:1]," + Keyed("a"), Text("B")));
  ExpectSavedAs(file, Movie({"a"}, TextItem(1, "B")));
}

TEST(MetaBox, ALongListClosesUpWhenItemsGo) {
  std::vector<Blob> keys;
  Blob items;
  for (std::uint32_t i = 0; i < 50; ++i) {
    keys.push_back("key" + std::to_string(i));
    items += TextItem(i + 1, std::to_string(i));
  }
  const Document file(Mov(MetaBox(KeysBox(keys) + Box("ilst", items))));
  // Reads the key and the item at position 40 and also looks up key45 by name, so that a shift in
  // one list without the other, or without renumbering, shows.
  const auto fortieth = [&] {
    return file.Get("/moov/meta/keys/[40]mdta") + ", " +
           file.Get("/moov/meta/ilst/[40]ItemStruct/data") + ", " + file.Get(Keyed("key45"));
  };
  EXPECT_EQ(fortieth(), "Text key40, Text 40, Text 45");
  Must(file.Remove(Keyed("key3")));
  // Both lists have moved up by one. key45 still finds its own value, so the numbers in the items
  // were lowered together with the keys.
  EXPECT_EQ(fortieth(), "Text key41, Text 41, Text 45");
}

TEST(MetaBox, OnlyReadsFallBackToAKeyPrefix) {
  const Document file(Movie({"title.main", "unused"}, TextItem(1, "Main")));
  EXPECT_EQ(file.Get(Keyed("title")), "Text Main");
  EXPECT_EQ(file.Remove(Keyed("title")), ParseResultNotFound);
  // A write needs the exact key. "title" is added as key 3 instead of changing "title.main", and
  // from then on the exact match wins when reading.
  Must(file.Set(Keyed("title"), Text("Hello")));
  Must(file.Set(Keyed("unused"), Text("Used")));
  EXPECT_EQ(file.Get(Keyed("title")), "Text Hello");
  // "unused" already has number 2 and only lacks an item. New items go to the end in the order in
  // which they were set, so number 3 stands before number 2.
  ExpectSavedAs(file, Movie({"title.main", "unused", "title"},
                            TextItem(1, "Main") + TextItem(3, "Hello") + TextItem(2, "Used")));
}

TEST(MetaBox, RemovingKeysKeepsTheOthersWithTheirValues) {
  // This item has four characters in place of a key number. Read as a number they lie far beyond
  // the four keys, so renumbering must leave them alone.
  const Blob foreign = Box("\xA9nam", DataBox(1, "name"));
  const Document file(Movie({"a", "b", "c", "d"}, TextItem(4, "D") + TextItem(1, "A") + foreign +
                                                      TextItem(2, "B") + TextItem(3, "C")));
  Must(file.Remove(Keyed("a")));
  Must(file.Remove(Keyed("c")));
  EXPECT_EQ(file.Get(Keyed("d")), "Text D");
  EXPECT_EQ(file.Exists(Keyed("c")), "false");
  // With "a" and "c" gone, "b" falls from 2 to 1 and "d" from 4 to 2. The items keep their order
  // in the list, which is not that of the keys.
  ExpectSavedAs(file, Movie({"b", "d"}, TextItem(2, "D") + foreign + TextItem(1, "B")));
}

TEST(MetaBox, ANewKeyReadsBackWhatWasSet) {
  const Document file(Movie({"a", "b"}, TextItem(1, "A") + TextItem(2, "B")));
  EXPECT_EQ(file.Set(Keyed(""), Text("nameless")), ParseResultInvalidRequest);
  // Removing a key must take its item along. Key "c" gets the freed number 2 next, and an item
  // left behind would make "c" read as "B".
  Must(file.Remove("/moov/meta/keys/[1]mdta"));
  Must(file.Set(Keyed("c"), Text("C")));
  EXPECT_EQ(file.Get(Keyed("c")), "Text C");
  ExpectSavedAs(file, Movie({"a", "c"}, TextItem(1, "A") + TextItem(2, "C")));
}

TEST(MetaBox, ZerosAtTheEndOfTheListAreAnEmptyItem) {
  const Document file(Movie({"a"}, TextItem(1, "A") + Zeros(8)));
  Must(file.Set(Keyed("a"), Text("Longer")));
  // The eight zeros are written back as an item header with its true size of 8 and key number 0.
  ExpectSavedAs(file, Movie({"a"}, TextItem(1, "Longer") + ItemBox(0, "")));
}

TEST(MetaBox, BytesThatMakeNoItemAreDroppedAndAnEmptyListAtTheEndIsOne) {
  // One byte and seven bytes are both too few for the 8-byte header of an item.
  for (const Blob& rest : {Zeros(1), Blob("abcdefg")}) {
    const Document file(Movie({"a"}, TextItem(1, "A") + rest));
    EXPECT_EQ(file.Names("/moov/meta/ilst"), "[0]ItemStruct") << rest;
    Must(file.Set(Keyed("a"), Text("Longer")));
    ExpectSavedAs(file, Movie({"a"}, TextItem(1, "Longer")));
  }
  const Blob keys = KeysBox({"a"});
  const Document file(Mov(MetaBox(keys + FreeBox(40) + Box("ilst"))));
  EXPECT_EQ(file.Names("/moov/meta"), "[0]hdlr [0]keys [0]ilst");
  Must(file.Set(Keyed("a"), Text("x")));
  // The item takes 8 + 16 + 1 = 25 bytes: its header, the value's header with type and locale, and
  // the text. The free box pays for it, shrinks from 40 to 15 and moves behind the list.
  ExpectSavedAs(file, Mov(MetaBox(keys + Box("ilst", TextItem(1, "x")) + FreeBox(15))));
}

TEST(MetaBox, RefusesAsAWholeWhatItsPaddingCannotHold) {
  const auto movie = [](std::string_view text, const Blob& padding) {
    const Blob item = ItemBox(1, DataBox(1, text) + DataBox(1, text, kUs));
    return Mov(MetaBox(KeysBox({"a"}) + Box("ilst", item) + padding));
  };
  const Document file(movie("", FreeBox(20)));
  // Key "b" would need 9 bytes in the key table and 25 in the list, more than the 20 bytes of
  // padding. Neither part may be added alone.
  EXPECT_EQ(file.Set(Keyed("b"), Text("x")), ParseResultTooLarge);
  EXPECT_EQ(file.Set(Keyed("a"), Text("elevenbytes")), ParseResultTooLarge);
  // No value of the item is meant for France. The call succeeds all the same, but the flags below
  // show that it changed nothing.
  EXPECT_EQ(file.Set(Keyed("a,ctry:FR"), Text("x")), ResultOk);
  EXPECT_EQ(file.Set("/moov/meta/ilst['index:0']", Text("x")), ResultNullArgument);
  EXPECT_EQ(file.Flags(), "");
  // A key without a locale sets both values of the item, so ten bytes of text cost 20. That uses
  // up the free box including its header; eleven bytes would cost 22.
  Must(file.Set(Keyed("a"), Text("ten bytes.")));
  ExpectSavedAs(file, movie("ten bytes.", ""));
}

TEST(MetaBox, ChoosesValuesByLocale) {
  const Blob tables = FullBox("ctry", 0, 0, Be32(9) + Be16(2) + Be16(0x4445) + Be16(kFrance));
  // The value "europe" has country 1, which is no pair of letters but the number of a list in the
  // 'ctry' table. That list holds Germany and France.
  const Blob others = DataBox(1, "us", kUs, kEnglish) + DataBox(1, "europe", 1, kEnglish);
  const Blob japanese = DataBox(1, "jp", 0, kJapanese);
  const Document file(Movie({"a"}, ItemBox(1, others + japanese + DataBox(1, "plain")), tables));
  // Without a locale the value for no country and no language wins, wherever it stands. With one
  // the first match in file order wins, so ctry:0 reads "jp" and not "plain". Letters match in
  // either case. A country and a language must both fit the same value, and the number of a list
  // must exist in its table.
  const std::pair<const char*, const char*> reads[] = {
      {"a", "Text plain"},
      {"a,ctry:US", "Text us"},
      {"a,ctry:FR", "Text europe"},
      {"a,ctry:1", "Text europe"},
      {"a,ctry:0", "Text jp"},
      {"a,lang:ENG", "Text us"},
      {"a,ctry:US,lang:jpn", "ParseResultNotFound"},
      {"a,ctry:2", "ParseResultOutOfRange"},
      {"a,lang:1", "ParseResultInvalidRequest"},
      {"a,lang:four", "ParseResultUnexpectedClass"},
  };
  for (const auto& [selectors, value] : reads) {
    EXPECT_EQ(file.Get(Keyed(selectors)), value) << selectors;
  }
  EXPECT_EQ(file.Get("/moov/meta/ctry"), "Undefined[0,2,68,69,70,82]");
  EXPECT_EQ(file.Get("/moov/meta/ctry[3][5]"), "Byte[69,82]");
  EXPECT_EQ(file.Remove("/moov/meta/ctry"), ParseResultNotImplemented);

  // Reading with ctry:0 picked one value, but removing takes every match: "jp" and "plain" both
  // have country 0. The plain key then falls back to the first value left.
  Must(file.Remove(Keyed("a,ctry:0")));
  EXPECT_EQ(file.Get(Keyed("a")), "Text us");
  ExpectSavedAs(file, Movie({"a"}, ItemBox(1, others), tables));
}

TEST(MetaBox, FallsBackToBytesWhereItCannotParse) {
  const Document file(Mov(MetaBox(Box("keys", "1234") + Box("lang", Zeros(8) + Be16(9)))));
  // Contents that do not form a table are still handed out as raw bytes, so the box stays
  // readable.
  EXPECT_EQ(file.GetBytes("/moov/meta/keys"), "1234");
  EXPECT_EQ(file.GetBytes("/moov/meta/lang"), Zeros(8) + Be16(9));
  EXPECT_EQ(file.Get(Keyed("a")), "ParseResultInvalidRequest");
}

// Size 0 would take a value to the end of the file.
TEST(MetaBox, AnOverrunningValueIsNeitherReadNorGrowsItsContainers) {
  for (const std::uint32_t size : {0x7FFFFFFF, 0}) {
    // Offset 8 is the size field of the value, behind the 8-byte header of its item.
    const Blob cut = Patched(TextItem(1, "abcdefgh"), 8, Be32(size));
    const Document file(Movie({"a"}, cut));
    EXPECT_EQ(file.Get(Keyed("a")), "ParseResultBadData");
    EXPECT_EQ(file.Get("/moov/meta/ilst/ItemStruct/data"), "ParseResultBadData");
    EXPECT_EQ(file.Set("/moov/meta/ilst/ItemStruct/name", Bytes8("x")), ParseResultTooLarge);
    Must(file.Set(Keyed("b"), Text("x")));
    // The new item goes in front of the damaged one, whose bytes stay as they were. Behind it, "x"
    // would lie within the range that the value claims.
    ExpectSavedAs(file, Movie({"a", "b"}, TextItem(2, "x") + cut));
  }
  const Blob empty_name = ItemBox(1, DataBox(1, "a") + Be32(0) + "name") + TextItem(2, "b");
  const Document file(Movie({"a", "b"}, empty_name));
  // That name reaches beyond the list, so its item is listed behind the other.
  EXPECT_EQ(file.Get("/moov/meta/ilst/[1]ItemStruct/name"), "ParseResultBadData");
  EXPECT_EQ(file.Remove("/moov/meta/ilst/[1]ItemStruct/name"), ParseResultTooLarge);
  EXPECT_EQ(file.Get(Keyed("a")), "Text a");
}

TEST(MetaBox, AnItemThatOverrunsItsListIsWrittenWithoutWhatFollows) {
  const Blob last = TextItem(2, "two");
  const Document file(Movie({"a", "b"}, TextItem(1, "one") + Patched(last, 0, Be32(40))));
  Must(file.Set(Keyed("a"), Text("first")));
  // The item claims 40 bytes but has 27. The 13 others belong to the free box behind the list, so
  // the save restores 27 instead of pulling them in.
  ExpectSavedAs(file, Movie({"a", "b"}, TextItem(1, "first") + last));
}

TEST(MetaBox, AnItemThatItsLastChildOverrunsIsWrittenWithTheWholeChild) {
  // The last child's type lies partly in what the item's size leaves to the list, and the next
  // item starts behind that child: here in the last 6 bytes, which make no item.
  const Blob cut_child = Be32(8) + "da";
  const Blob rest = "ta" + Zeros(3) + "\x03";
  const Document file(
      Movie({"a", "b"}, TextItem(1, "one") + ItemBox(2, DataBox(1, "two") + cut_child) + rest));
  EXPECT_EQ(file.Names("/moov/meta/ilst"), "[0]ItemStruct [1]ItemStruct");
  Must(file.Remove("/moov/meta/ilst/[0]ItemStruct"));
  // The "ta" from `rest` completes the child's type, so the item grows by two bytes. The four
  // bytes left after it are too few for a header and are dropped.
  ExpectSavedAs(file, Movie({"a", "b"}, ItemBox(2, DataBox(1, "two") + Be32(8) + "data")));
  EXPECT_EQ(file.SavedAndReopened().Get("/moov/meta/ilst/ItemStruct/[0]data"), "Text two");

  // Behind the child, where the item's size points into it, another item follows.
  const Blob second = ItemBox(2, DataBox(1, "two") + Box("name", "nm"));
  const Blob third = TextItem(2, "three");
  // The item has 8 + 19 + 10 = 37 bytes but claims 33, which ends inside its name. Reading on from
  // there would lose the third item; the save below writes 37 again.
  const Document next(Movie({"a", "b"}, Patched(second, 0, Be32(second.size() - 4)) + third));
  EXPECT_EQ(next.Get("/moov/meta/ilst/[1]ItemStruct/data"), "Text three");
  Must(next.Set(Keyed("a"), Text("one")));
  ExpectSavedAs(next, Movie({"a", "b"}, second + third + TextItem(1, "one")));
}

// Each keeps its number in front of the bytes that follow it.
TEST(MetaBox, AnItemThatCannotBeReadHidesOnlyItself) {
  // Each entry builds its item for a given number, because the expected bytes change when a key in
  // front is removed. The free box ignores the number, as its type stands in that place.
  const std::function<Blob(std::uint32_t)> bad_items[] = {
      [](std::uint32_t) { return FreeBox(16); },
      [](std::uint32_t key) { return ItemBox(key, DataBox(1, "b") + FreeBox(8)); },
      // The header read there runs into the next item, and its type is none of an item's boxes.
      [](std::uint32_t key) { return ItemBox(key, DataBox(1, "b") + "xyz"); },
  };
  for (const auto& bad : bad_items) {
    const Document file(Movie({"a", "b", "c"}, TextItem(1, "A") + bad(2) + TextItem(3, "C")));
    SCOPED_TRACE(bad(2));
    EXPECT_EQ(file.Names("/moov/meta"), "[0]hdlr [0]keys [0]ilst");
    EXPECT_EQ(file.Names("/moov/meta/ilst"), "[0]ItemStruct [1]ItemStruct [2]ItemStruct");
    EXPECT_EQ(file.Get(Keyed("a")) + ", " + file.Get(Keyed("c")), "Text A, Text C");
    EXPECT_EQ(file.GetBytes("/moov/meta/ilst/[1]ItemStruct"), bad(2));
    EXPECT_EQ(file.Get("/moov/meta/ilst/[1]ItemStruct/data"), "ParseResultUnexpectedType");
    EXPECT_EQ(file.Names("/moov/meta/ilst/[1]ItemStruct"), "ParseResultUnexpectedType");
    EXPECT_EQ(file.Set("/moov/meta/ilst/[1]ItemStruct/name", Bytes8("x")),
              ParseResultUnexpectedType);
    EXPECT_EQ(file.Flags(), "");

    // The list must remain editable around the bad item, whose bytes are carried over as they are.
    Must(file.Set(Keyed("c"), Text("Longer C")));
    ExpectSavedAs(file,
                  Movie({"a", "b", "c"}, TextItem(1, "A") + bad(2) + TextItem(3, "Longer C")));
    Must(file.Remove(Keyed("a")));
    // Removing "a" lowers the numbers of "b" and "c", even in an item whose contents cannot be
    // read.
    ExpectSavedAs(file, Movie({"b", "c"}, bad(1) + TextItem(2, "Longer C")));
  }
  const Document file(Movie({"a", "b"}, TextItem(1, "A") + bad_items[1](2)));
  EXPECT_EQ(file.Get(Keyed("b")), "ParseResultUnexpectedType");
  // By its key the bad item can be neither read, set nor removed. By its position it can be
  // removed, which leaves key "b" without an item.
  EXPECT_EQ(file.Set(Keyed("b"), Text("B")), ParseResultUnexpectedType);
  EXPECT_EQ(file.Remove(Keyed("b")), ParseResultUnexpectedType);
  Must(file.Remove("/moov/meta/ilst/[1]ItemStruct"));
  ExpectSavedAs(file, Movie({"a", "b"}, TextItem(1, "A")));
}

// Nothing addresses the bytes of the table, which a new key moves.
TEST(MetaBox, AKeyTableCarriesWhatAMarkHidesBehindANewKey) {
  const Blob hidden = Zeros(8) + Box("mdta", "hidden");
  const auto movie = [&](const std::vector<Blob>& keys, const Blob& items) {
    const Blob table = KeysBox(keys);
    const Blob boxes =
        Patched(table, 0, Be32(table.size() + hidden.size())) + hidden + Box("ilst", items);
    return Mov(MetaBox(boxes + FreeBox(400 - boxes.size())));
  };
  const Document file(movie({"a"}, TextItem(1, "A")));
  Must(file.Set(Keyed("b"), Text("B")));
  // The entry of "b" goes in front of the zeros. Behind them it would be hidden too, and number 2
  // would lead to no key.
  ExpectSavedAs(file, movie({"a", "b"}, TextItem(1, "A") + TextItem(2, "B")));
  EXPECT_EQ(file.Get(Keyed("a")) + ", " + file.Get(Keyed("b")), "Text A, Text B");
}

// Whatever came to lie behind such an item would pass for a part of that child.
TEST(MetaBox, AnItemWhoseLastChildReachesBeyondTheListStaysBehindTheOthers) {
  // The value has 19 bytes and claims 25, so it reaches 6 bytes past the end of its item and of
  // the list.
  const Blob overhanging = Patched(TextItem(2, "two"), 8, Be32(25));
  const Document file(Movie({"a", "b"}, TextItem(1, "A") + overhanging));
  Must(file.Set(Keyed("c"), Text("C")));
  Must(file.Set(Keyed("a"), Text("Longer A")));
  const Blob expected =
      Movie({"a", "b", "c"}, TextItem(1, "Longer A") + TextItem(3, "C") + overhanging);
  ExpectSavedAs(file, expected);
  const Document reopened(expected);
  EXPECT_EQ(reopened.Get(Keyed("a")) + ", " + reopened.Get(Keyed("c")), "Text Longer A, Text C");
  EXPECT_EQ(reopened.Get(Keyed("b")), "ParseResultBadData");
}

// The list holds its items in the order in which a save writes them.
TEST(MetaBox, AnItemWhoseLastChildReachesBeyondTheListIsListedBehindTheOthers) {
  const Blob overhanging = Patched(TextItem(2, "two"), 8, Be32(100));
  const Document file(Movie({"a", "b", "c"}, TextItem(1, "A") + overhanging + TextItem(3, "C")));
  // In the file "C" follows the damaged item directly and lies within the 100 bytes that its value
  // claims. It is still found as an item of its own and moves ahead of the damaged one.
  EXPECT_EQ(file.Get("/moov/meta/ilst/[1]ItemStruct/data"), "Text C");
  EXPECT_EQ(file.GetBytes("/moov/meta/ilst/[2]ItemStruct"), overhanging);
  Must(file.Set(Keyed("d"), Text("D")));
  Must(file.Set(Keyed("a"), Text("Longer A")));
  // The new item takes position 2 and pushes the damaged one to position 3, so positions stay
  // those of the saved file.
  EXPECT_EQ(file.GetBytes("/moov/meta/ilst/[2]ItemStruct"), TextItem(4, "D"));
  ExpectSavedAs(file, Movie({"a", "b", "c", "d"}, TextItem(1, "Longer A") + TextItem(3, "C") +
                                                      TextItem(4, "D") + overhanging));
}

TEST(DataBox, ReadsByItsType) {
  // Text ends at a zero byte. UTF-16 is big-endian unless a byte order mark says otherwise, and an
  // odd last byte is ignored. Integers of three bytes are widened with their sign, so FFFFFE is
  // -2, while 010203 is 65536 + 512 + 3 = 66051. An integer of no or eight bytes and a float of
  // five are refused, as is a type with its top byte set.
  const std::tuple<std::uint32_t, const char*, const char*> cases[] = {
      {1, "48 C3A9 00 48", "Text Hé"},
      {2, "0041", "Text A"},
      {2, "FFFE 4100 42", "Text A"},
      {5, "FEFF 0041", "Text A"},
      {3, "82A0", "Text あ"},
      {21, "FFFE", "SShort -2"},
      {21, "FFFFFE", "SLong -2"},
      {22, "010203", "Long 66051"},
      {22, "", "ParseResultUnexpectedClass"},
      {22, "0000000000000001", "ParseResultUnexpectedClass"},
      {23, "3F80000000", "ParseResultUnexpectedClass"},
      {13, "FFD8", "Undefined[255,216]"},
      {0x01000001, "41", "ParseResultBadValueType"},
  };
  for (const auto& [type, bytes, value] : cases) {
    EXPECT_EQ(Document(Movie({"a"}, ItemBox(1, DataBox(type, Hex(bytes))))).Get(Keyed("a")), value);
  }
  double number = 0;
  const Document file(Movie({"a"}, ItemBox(1, DataBox(24, Hex("3FF8000000000000")))));
  Must(file.GetValue(Keyed("a"))->GetDouble(&number));
  EXPECT_EQ(number, 1.5);
}

TEST(DataBox, KeepsItsTypeWhenItIsSet) {
  const Value one = EmptyValue();
  Must(one->SetFloat(1));
  // The stored type decides how a new value is written: "A" becomes two bytes in UTF-16, and raw
  // bytes go into a text unchanged. nullptr marks a refusal, such as an unsigned number for the
  // signed type 21.
  const std::tuple<std::uint32_t, Value, const char*> cases[] = {
      {2, Text("A"), "0041"},    {3, Text("あ"), "82A0"},
      {1, Bytes8("ab"), "6162"}, {21, Scalar(VariantType::SLong, -2), "FFFFFFFE"},
      {23, one, "3F800000"},     {21, Long(1), nullptr},
      {22, Text("A"), nullptr},  {22, Bytes8("ab", VariantType::Byte), nullptr},
  };
  for (const auto& [type, value, bytes] : cases) {
    const Document file(Movie({"a"}, ItemBox(1, DataBox(type, "xy"))));
    EXPECT_EQ(file.Set(Keyed("a"), value), bytes ? ResultOk : ParseResultBadValueType) << type;
    // After a refusal the old bytes "xy" must still be there.
    ExpectSavedAs(file, Movie({"a"}, ItemBox(1, DataBox(type, bytes ? Hex(bytes) : "xy"))));
  }
}

}  // namespace
}  // namespace cux::test
