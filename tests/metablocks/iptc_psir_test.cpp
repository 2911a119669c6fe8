/*
 * Checks the IPTC and PSIR parsers down to the byte. Small helpers build blocks by hand, a
 * HostedBlock loads them, text paths read or edit them, and the result is compared with the exact
 * bytes that the block writes. A read gives a printed value or the name of an error, an edit gives
 * a result code, and the flags tell whether a change still fits its place. The last test runs both
 * parsers inside JPEG and TIFF files and has other programs read what was saved.
 */
#include <gtest/gtest.h>

#include "paths/language/query_parser.h"
#include "support/files.h"
#include "support/hosted_block.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

// Lays out the marker byte 1C, the record, the number, a big-endian 16-bit length and the value:
// Dataset(2, 5, "Title") gives 1C 02 05 00 05 and the five letters. A length with the top bit set
// means the extended form, so tests that need one spell it out in hex.
Blob Dataset(int record, int number, std::string_view value) {
  return Hex("1C") + U8(record) + U8(number) + Be16(value.size()) + Blob(value);
}

// A repeated dataset is how IPTC stores a list: "AB" becomes two datasets 2:25 of six bytes each.
Blob Keywords(std::string_view letters) {
  Blob bytes;
  for (const char letter : letters) bytes += Dataset(2, 25, Blob(1, letter));
  return bytes;
}

// ESC % G in dataset 1:90 declares the texts to be UTF-8. The constants below build on one
// another, so their order matters: namespace-scope objects of one source file are initialised from
// top to bottom.
const Blob kUtf8 = Dataset(1, 90, "\x1B%G");
const Blob kTitled = kUtf8 + Dataset(2, 0, Be16(4)) + Dataset(2, 5, "Title");
const Blob kIptc = kTitled + Keywords("ABC");

TEST(Iptc, ReadsDatasetsAndOccurrences) {
  // The three zero bytes behind the last dataset are accepted as padding, and an unedited block
  // has to give them back as well.
  const HostedBlock iptc(ClassId::IPTCParser, kIptc + Zeros(3));
  EXPECT_EQ(iptc.Names("/"), "{ushort=0} {ushort=5} {ushort=25}");
  // The low byte of the id names the dataset, so 0x105 reads dataset 5. Several indexes return
  // values in the order asked for: [2][0] of A, B, C gives C, A. Dataset 1:90 is in the block but
  // is not reachable, since paths address record 2 alone.
  const std::pair<const char*, const char*> cases[] = {
      {"/{ushort=0x105}", "Text Title"},
      {"/{ushort=0}", "Text "},
      {"/{ushort=25}", "Text[A,B,C]"},
      {"/{ushort=25}[*]", "Text[A,B,C]"},
      {"/{ushort=25}[1]", "Text B"},
      {"/{ushort=25}[2][0]", "Text[C,A]"},
      {"/{ushort=25}[3]", "ParseResultOutOfRange"},
      {"/[1]{ushort=25}", "ParseResultOutOfRange"},
      {"/{ushort=90}", "ParseResultNotFound"},
      {"/{ushort=5}/{ushort=5}", "ParseResultNotFound"},
      {"/", "ParseResultInvalidRequest"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(iptc.Get(path), expected) << path;
    // Readable values print as "Text..." and errors as "ParseResult...", so the first letter tells
    // whether the path has to exist.
    EXPECT_EQ(iptc.Exists(path), expected[0] == 'T' ? "true" : "false") << path;
  }
  EXPECT_EQ(iptc.Flags(), "");
  EXPECT_EQ(iptc.Written(), kIptc + Zeros(3));
}

TEST(Iptc, SetsReplaceSpliceAndAppend) {
  // Surplus values are spliced in behind the last index: x, y, z at [1] turn ABC into AxyzC. An
  // index past the end appends, and several indexes pair with the values in order, so [3][0] with
  // x, y appends x and puts y first.
  const std::tuple<const char*, Value, const char*> cases[] = {
      {"/{ushort=25}", Text("x"), "x"},
      {"/{ushort=25}[1]", Texts({"x", "y", "z"}), "AxyzC"},
      {"/{ushort=25}[7]", Text("x"), "ABCx"},
      {"/{ushort=25}[3][0]", Texts({"x", "y"}), "yBCx"},
  };
  for (const auto& [path, value, expected] : cases) {
    const HostedBlock iptc(ClassId::IPTCParser, kIptc);
    EXPECT_EQ(iptc.Set(path, value), ResultOk) << path;
    EXPECT_EQ(iptc.Written(), kTitled + Keywords(expected)) << path;
  }
}

TEST(Iptc, RefusedEditsChangeNothing) {
  // The block has no 1:90 and its E9 is not valid UTF-8. A set that converted the texts before it
  // was refused would therefore show in the bytes at the end.
  const Blob ansi = Dataset(2, 5, "caf\xE9") + Keywords("AB");
  const HostedBlock iptc(ClassId::IPTCParser, ansi);
  EXPECT_EQ(iptc.Set("/{ushort=5}", Texts({"a", "b"})), ParseResultInvalidRequest);
  EXPECT_EQ(iptc.Set("/{ushort=5}[1]", Text("a")), ParseResultInvalidRequest);
  EXPECT_EQ(iptc.Set("/{ushort=5}", Short(1)), ParseResultInvalidRequest);
  EXPECT_EQ(iptc.Set("/{ushort=1}", Text("a")), ParseResultFailed);
  // With two keywords, index 2 is the next free place but 3 would leave a gap.
  EXPECT_EQ(iptc.Set("/{ushort=25}[2][3]", Texts({"a", "b"})), ParseResultNotFound);
  EXPECT_EQ(iptc.Set("/{ushort=25}[0][1]", Texts({"a"})), ParseResultInvalidRequest);
  EXPECT_EQ(iptc.Set("@[2:1],/{ushort=120}", Text("a")), ParseResultNotCreated);
  // Index 0 exists and 2 does not. The whole removal is refused, so A must still be there for the
  // next one.
  EXPECT_EQ(iptc.Remove("/{ushort=25}[0][2]"), ParseResultOutOfRange);
  EXPECT_EQ(iptc.Flags(), "");
  // A removal converts nothing, so it shows what the sets have left.
  EXPECT_EQ(iptc.Remove("/{ushort=25}[0]"), ResultOk);
  EXPECT_EQ(iptc.Written(), Dataset(2, 5, "caf\xE9") + Keywords("B"));
}

TEST(Iptc, FirstSetConvertsTextsAndKeepsTheRest) {
  const Blob envelope = Dataset(1, 0, Be16(4));
  // Neither of these is text to convert: a preview with bytes that are not UTF-8, and a dataset of
  // record 8 whose length is in extended form, 8002 for a two-byte length and then 0003.
  const Blob preview_and_object = Dataset(2, 202, "\xE9\xFF") + Hex("1C 08 0A 8002 0003") + "abc";
  const HostedBlock iptc(
      ClassId::IPTCParser,
      envelope + Dataset(2, 5, "caf\xE9") + Dataset(2, 120, "d\xC3\xA9") + preview_and_object);
  EXPECT_EQ(iptc.Get("/{ushort=5}"), "Text caf\xC3\xA9");
  EXPECT_EQ(iptc.Set("/{ushort=80}", Text("")), ResultOk);
  // The declaration goes in behind record 1's version and dataset 80 between 5 and 120. E9 becomes
  // C3 A9, the text that already was UTF-8 is not converted twice, and an empty text is stored as
  // one zero byte.
  EXPECT_EQ(iptc.Written(), envelope + kUtf8 + Dataset(2, 5, "caf\xC3\xA9") +
                                Dataset(2, 80, Zeros(1)) + Dataset(2, 120, "d\xC3\xA9") +
                                preview_and_object);
}

TEST(Iptc, NewBlockTakesALongText) {
  const HostedBlock iptc(ClassId::IPTCParser);
  EXPECT_EQ(iptc.Get("/{ushort=120}"), "ParseResultNotOpened");
  // 0x8000 is the first length that the plain 16-bit form cannot hold, so the writer has to use
  // 8004 and a four-byte length.
  const std::string text(0x8000, 'x');
  EXPECT_EQ(iptc.Set("/{ushort=120}", Text(text)), ResultOk);
  EXPECT_EQ(iptc.Flags(), "modified resized");
  EXPECT_EQ(iptc.Written(), kUtf8 + Dataset(2, 0, Be16(4)) + Hex("1C 02 78 8004 00008000") + text);
}

TEST(Iptc, ShrunkBlockNeverClaimsItsNeighbour) {
  HostedBlock iptc(ClassId::IPTCParser, kIptc);
  // Two keywords of six bytes each go, and the save in place covers their 12 bytes with zeros.
  Must(iptc.Remove("/{ushort=25}[0][2]"));
  EXPECT_EQ(iptc.Flags(), "modified removed");
  Must(iptc.SaveInPlace());
  EXPECT_EQ(iptc.Content(), HostedBlock::Framed(kTitled + Keywords("B") + Zeros(12)));

  Must(iptc.Set("/{ushort=25}", Text("x")));
  // The rebuild gives the block a place of exactly its new size, without those 12 bytes. From here
  // on "y" fits where "x" stood, but "yy" is one byte too long and must be refused without a
  // write.
  iptc.Rebuild();
  Must(iptc.Set("/{ushort=25}", Text("y")));
  Must(iptc.SaveInPlace());
  Must(iptc.Set("/{ushort=25}", Text("yy")));
  EXPECT_EQ(iptc.Flags(), "modified resized removed");
  EXPECT_EQ(iptc.SaveInPlace(), ParseResultNotOpened);
  EXPECT_EQ(iptc.Content(), HostedBlock::Framed(kTitled + Keywords("y")));
}

TEST(Iptc, MinimumLengthPadsWithZeros) {
  const HostedBlock iptc(ClassId::IPTCParser, kIptc);
  Must(iptc->SetMinimumLength(static_cast<u32>(kIptc.size() + 4)));
  EXPECT_EQ(iptc.Flags(), "resized");
  EXPECT_EQ(iptc.SaveInPlace(), ParseResultNotOpened);
  EXPECT_EQ(iptc.Written(), kIptc + Zeros(4));
}

TEST(Iptc, CopyIsIndependentAndRemovedBlockStartsAfresh) {
  const HostedBlock iptc(ClassId::IPTCParser, kIptc);
  Must(iptc.Set("/{ushort=5}", Text("New")));
  // The block's own path yields an object that holds a copy. It is taken after the edit, so it
  // carries the new title and the "modified" flag, and the removal below must not reach it.
  const Value value = EmptyValue();
  const Ref<CuxPathBlockList_i> own_path = ParsedPath(u"/", kFormatNone);
  own_path->MoveEnd();
  Must(iptc->GetValueAt(own_path.Get(), value.Get()));
  Ref<CuxUnknown_i> object;
  Must(value->GetObject(object.Put()));
  const Tree copy(As<CuxBaseBlockParse_i>(object));

  Must(iptc->RemoveAt(own_path.Get()));
  // A refused set must not revive the removed block. The next one that succeeds does, and it
  // starts from nothing: neither title nor version comes back.
  EXPECT_EQ(iptc.Set("/{ushort=1}", Text("x")), ParseResultFailed);
  EXPECT_EQ(iptc.Flags(), "modified resized removed");
  Must(iptc.Set("/{ushort=25}", Text("x")));
  EXPECT_EQ(iptc.Flags(), "modified resized");
  EXPECT_EQ(iptc.Written(), kUtf8 + Keywords("x"));
  EXPECT_EQ(copy.Flags(), "modified");
  EXPECT_EQ(copy.Get("/{ushort=5}"), "Text New");
}

// Signature, 16-bit id, name, 32-bit length and data, all big-endian. The data is padded to an
// even size by a byte that the length does not count, and a name has to come with its own padding;
// the default is an empty one.
Blob Resource(int id, std::string_view data, const Blob& name = Zeros(2),
              const Blob& signature = "8BIM") {
  return signature + Be16(id) + name + Be32(data.size()) + Blob(data) + Zeros(data.size() % 2);
}

// The second resource shares the id 0x425 but not the signature, so it must neither be found in
// place of the real one nor be changed with it.
const Blob kForeign = Resource(0x3ED, "res", "\3abc") + Resource(0x425, "x", Zeros(2), "MeSa");
const Blob kDigestName = "\2id" + Zeros(1);
const Blob kResources = kForeign + Resource(0x425, "ABCDE", kDigestName);

TEST(Psir, ReadsAnyResourceButListsAndSetsOnlyEditableOnes) {
  // Drops the pad byte behind the five bytes ABCDE; a last resource without it is still readable
  // and is written back as it was.
  const Blob unpadded = kResources.substr(0, kResources.size() - 1);
  const HostedBlock psir(ClassId::PSIRParser, unpadded);
  EXPECT_EQ(psir.Names("/"), "{ushort=1061}");
  EXPECT_EQ(psir.GetBytes("/{int=1061}[*]"), "ABCDE");
  // 0x10425 is cut to its low 16 bits, 0x425.
  EXPECT_EQ(psir.GetBytes("/{uint=0x10425}[3][0]"), "DA");
  EXPECT_EQ(psir.GetBytes("/{ushort=0x3ED}"), "res");
  EXPECT_EQ(psir.Get("/{ushort=0x425}[5]"), "ParseResultOutOfRange");
  EXPECT_EQ(psir.Set("/{ushort=0x3ED}", Bytes8("x")), ParseResultNotFound);
  EXPECT_EQ(psir.Set("/{ushort=0x425}", Text("x")), ParseResultBadValueType);
  // Five bytes have the indexes 0 to 4, so a set may append at 5, but 6 would leave a gap.
  EXPECT_EQ(psir.Set("/{ushort=0x425}[6]", Bytes8("x")), ParseResultNotFound);
  EXPECT_EQ(psir.Set("/{ushort=0x425}[0][5]", Bytes8("xyz")), ParseResultInvalidRequest);
  EXPECT_EQ(psir.Flags(), "");
  EXPECT_EQ(psir.Written(), unpadded);
}

TEST(Psir, EditsKeepOrderNamesAndOtherResources) {
  // Without a value, the path is removed.
  const std::tuple<const char*, Value, const char*> cases[] = {
      {"/{ushort=0x425}", Byte('x'), "x"},
      {"/{ushort=0x425}[2]", Bytes8("wxyz"), "ABwxyzDE"},
      {"/{ushort=0x425}[5]", Bytes8("wx"), "ABCDEwx"},
      {"/{ushort=0x425}[0][5]", Bytes8("wx"), "wBCDEx"},
      {"/{ushort=0x425}[3][1]", nullptr, "ACE"},
  };
  for (const auto& [path, value, expected] : cases) {
    const HostedBlock psir(ClassId::PSIRParser, kResources + Zeros(2));
    EXPECT_EQ(value ? psir.Set(path, value) : psir.Remove(path), ResultOk) << path;
    EXPECT_EQ(psir.Written(), kForeign + Resource(0x425, expected, kDigestName)) << path;
  }
}

TEST(Psir, ShrinksInPlaceAndGrowsByARebuild) {
  HostedBlock psir(ClassId::PSIRParser, kResources);
  // Removing all five bytes removes the resource itself: 4 + 2 + 4 + 4 + 5 bytes and one of
  // padding make the 20 zeros.
  Must(psir.Remove("/{ushort=0x425}[0][1][2][3][4]"));
  Must(psir.SaveInPlace());
  EXPECT_EQ(psir.Content(), HostedBlock::Framed(kForeign + Zeros(20)));
  // The new resource takes 4 + 2 + 2 + 4 + 9 + 1 = 22 bytes, two more than were freed, so it
  // cannot be saved in place.
  Must(psir.Set("/{ushort=0x404}", Bytes8("123456789")));
  EXPECT_EQ(psir.Flags(), "modified resized removed");
  EXPECT_EQ(psir.SaveInPlace(), ParseResultNotOpened);
  psir.Rebuild();
  EXPECT_EQ(psir.Flags(), "removed");
  EXPECT_EQ(psir.Content(), HostedBlock::Framed(kForeign + Resource(0x404, "123456789")));
}

TEST(DecodedBlocks, MalformedDataIsRefused) {
  // Among these are data behind the zero padding, lengths that run past the end, one of eight FF
  // bytes that would overflow a careless sum, a length of nine bytes, and a name of 255 bytes with
  // four present.
  const std::pair<GUID, Blob> cases[] = {
      {ClassId::IPTCParser, kIptc + "junk!"},
      {ClassId::IPTCParser, kIptc + Zeros(1) + kIptc},
      {ClassId::IPTCParser, Hex("1C 02 05 0009") + "short"},
      {ClassId::IPTCParser, Hex("1C 02 05 8008 FFFFFFFFFFFFFFFF")},
      {ClassId::IPTCParser, Hex("1C 02 05 8009") + Zeros(9)},
      {ClassId::PSIRParser, Resource(1, "ab", Zeros(2), "junk")},
      {ClassId::PSIRParser, "8BIM" + Hex("0404 0000 FFFFFFFF")},
      {ClassId::PSIRParser, "8BIM" + Hex("0404 FF") + "name"},
  };
  for (const auto& [class_id, bytes] : cases) {
    EXPECT_EQ(HostedBlock(class_id).Init(bytes), ParseResultBadData);
  }
  const HostedBlock iptc(ClassId::IPTCParser);
  // A block that is said to be longer than its stream gets another error than damaged content.
  EXPECT_EQ(iptc->Init(MemoryStream(kIptc).Get(), kBigEndian, 0, 0xFFFFFFFF), ParseResultBadFormat);
}

TEST(DecodedBlocks, GrowAndShrinkInsideFilesThatOtherProgramsRead) {
  const std::string keywords = "/$(IPTC)/{ushort=25}";
  const std::string digest = "/$(PSIR)/{ushort=0x425}";
  for (const Blob& original : {SampleJpeg(16), BuildTiff({GrayImage()})}) {
    const Document file(original);
    Must(file.Set(keywords, Texts({"sea", "a long keyword"})));
    Must(file.Set(digest, Bytes8("ABCDE")));
    Must(file.Save());
    // One block shrinks while the other grows from five bytes to eight, so both move within one
    // save.
    Must(file.Set(keywords + "[1]", Text("sand")));
    Must(file.Set(digest + "[2]", Bytes8("wxyz")));
    Must(file.Save());

    const Blob rebuilt = file.Content();
    // "land" differs from "sand" in one letter and fits in place, so exactly one byte of the file
    // may change.
    Must(file.Set(keywords + "[1]", Text("land")));
    const Document again = file.SavedAndReopened();
    EXPECT_EQ(CountDifferences(again.Content(), rebuilt), 1u);
    EXPECT_EQ(again.GetBytes(digest), "ABwxyzDE");
    EXPECT_EQ(RunTool("exempi -g 'dc:subject[2]' in", again.Content()), "land\n");
    EXPECT_EQ(RunTool("convert in gray:-", again.Content()),
              RunTool("convert in gray:-", original));
  }
}

}  // namespace
}  // namespace cux::test
