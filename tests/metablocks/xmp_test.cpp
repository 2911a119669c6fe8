/*
 * Exercises the XMP parser by way of text paths, the bytes of its packets and real image files.
 * Most tests open a packet in an Xmp, read or edit it, and open the written bytes in a second one,
 * so that an edit is checked both in memory and as stored. Many compare an untouched twin or an
 * earlier export, because a refused edit has to leave no trace and an accepted one should disturb
 * only its own property. The later tests cover padding, saving in place, copies of subtrees, other
 * hosts, and splitting a packet into a standard and an extended part.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "paths/changes/change_flags.h"
#include "paths/interfaces/format_interfaces.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::test {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

constexpr char kTitle[] = "/<xmpalt>dc:title";
constexpr char kCreator[] = "/<xmpseq>dc:creator";
constexpr char kHistory[] = "/<xmpseq>xmpMM:History";
constexpr char kAll[] = "/<xmpstruct>t:All";

// Items count from 1, unlike the indexes in brackets: the first creator is Item(kCreator, 1), and
// number 0 is out of range.
std::string Item(std::string_view array, int number) {
  return std::string(array) + "/{uint=" + std::to_string(number) + "}";
}

/// The parser as a host holds it.
class Xmp : public Tree {
 public:
  Xmp() : Tree(New<CuxBaseBlockParse_i>(ClassId::XMPParser)) {}
  // The unit is set before the packet is opened. With the default of 0, a packet that outgrows its
  // place is written at its exact size, without room to spare.
  explicit Xmp(std::string_view packet, u32 padding_unit = 0) : Xmp() {
    SetXmpPaddingUnit(Parser(), padding_unit);
    Must(Open(packet));
  }

  // Hands the result back instead of demanding success, so that tests can also open packets that
  // have to be refused.
  Result Open(std::string_view packet) const {
    return Hosted()->Init(MemoryStream(packet).Get(), kBigEndian, 0, Narrow<u32>(packet.size()));
  }
  Ref<Block> Hosted() const { return Query<Block>(Parser()); }
  Ref<CuxBaseXMPBlockParsePrivate_i> Private() const {
    return Query<CuxBaseXMPBlockParsePrivate_i>(Parser());
  }

  u32 UnpaddedSize() const {
    u32 size = 0;
    Must(Private()->GetSerializedSize(&size));
    return size;
  }
  // Serialises the tree anew, whereas Written gives an unedited packet back as it was stored. That
  // makes it the means to compare contents, not stored bytes.
  Blob Exported() const {
    const auto stream = MemoryStream();
    Must(Private()->ExportPacket(stream.Get()));
    return ContentOf(*stream);
  }
  /// Sets a text that brings the unpadded packet to this size.
  void FillTo(u32 size) const {
    // The first set makes the label exist with one character, so its markup is part of the
    // measured size. If that is 400, filling to 2899 takes 2899 + 1 - 400 = 2500 characters. The
    // size must not be smaller than the measured one, because the subtraction is unsigned.
    Must(Set("/xmp:Label", Text("x")));
    Must(Set("/xmp:Label", Text(std::string(size + 1 - UnpaddedSize(), 'x'))));
  }
};

Value ObjectValue(CuxUnknown_i& object) {
  Value value = EmptyValue();
  Must(value->SetObject(&object));
  return value;
}

/// What stands between the first start tag of this name and its end tag.
Blob Inside(const Blob& xml, const std::string& name) {
  // The result begins with the '>' of the start tag and leaves out the name and the attributes, so
  // elements of different names can be compared by content. The first end tag of that name ends
  // it, so the element must not contain another of its own name.
  const std::size_t start = xml.find('>', xml.find('<' + name));
  return xml.substr(start, xml.find("</" + name) - start);
}

// Widens byte by byte, which is right for ASCII alone, and adds no byte order mark: 'A' becomes 00
// 41 in big-endian order. Callers put FF FE in front where they want a mark.
Blob Utf16(std::string_view ascii, Endian order) {
  Blob wide;
  for (const char c : ascii) wide += Number(static_cast<u8>(c), 2, order);
  return wide;
}

Blob WithoutWrapper(const Blob& packet) { return packet.substr(packet.find("<x:xmpmeta")); }

TEST(XmpValues, ReadsEachForm) {
  const Xmp xmp(RichXmpPacket());
  // An alternative read without a language gives its default, and so does a language that it
  // lacks, such as 'ja'. A sequence may be read as a bag, but a bag not as a sequence. A number
  // outside the array is out of range, while a field below such an item is simply not found.
  const std::pair<std::string, std::string> cases[] = {
      {"/dc:format", "Text image/jpeg"},
      {kTitle, "Text Coast"},
      {"/<xmpalt>dc:title/{'de-DE'}", "Text Küste"},
      {"/<xmpalt>dc:title/{'ja'}", "Text Coast"},
      {kCreator, "Text[A,B]"},
      {"/<xmpbag>dc:creator", "Text[A,B]"},
      {Item(kCreator, 2), "Text[B]"},
      {Item(kCreator, 0), "ParseResultOutOfRange"},
      {Item(kCreator, 3), "ParseResultOutOfRange"},
      {Item(kHistory, 2) + "/stEvt:action", "Text saved"},
      {Item(kHistory, 0) + "/stEvt:action", "ParseResultNotFound"},
      {kHistory, "Object"},
      {"/<xmpstruct>t:All/<xmpbag>t:None", "ParseResultNotFound"},
      {"/<xmpseq>dc:subject", "ParseResultNotFound"},
      {"/dc:creator", "ParseResultNotFound"},
      {"/dc:format/dc:format", "ParseResultNotFound"},
      {"/dc:source", "ParseResultNotFound"},
      {"/nosuch:a", "ParseResultNotFound"},
      {"/{uint=1}", "ParseResultNotFound"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(xmp.Get(path), expected) << path;

  // Existence follows the same fallback as reading, so 'ja' exists. A missing item is an answer of
  // false, but a prefix that nobody declared is an error.
  EXPECT_EQ(xmp.Exists("/<xmpalt>dc:title/{'ja'}"), "true");
  EXPECT_EQ(xmp.Exists(Item(kCreator, 3)), "false");
  EXPECT_EQ(xmp.Exists("/nosuch:a"), "ParseResultNotFound");
  EXPECT_EQ(xmp.Flags(), "");
}

TEST(XmpValues, ListsChildrenAsPathElements) {
  const Xmp xmp(RichXmpPacket());
  EXPECT_EQ(xmp.Names("/"),
            "xmp:Rating dc:format <xmpseq>dc:creator <xmpbag>dc:subject <xmpalt>dc:title "
            "<xmpseq>xmpMM:History <xmpstruct>t:All");
  // Children are named in the form in which a path addresses them: by language in an alternative,
  // by number in an array, by name in a struct. A simple property cannot have any, which is
  // another error than an item that is missing.
  EXPECT_EQ(xmp.Names(kTitle), "{'x-default'} {'de-DE'} {'fr-FR'}");
  EXPECT_EQ(xmp.Names(kCreator), "{uint=1} {uint=2}");
  EXPECT_EQ(xmp.Names(Item(kHistory, 1)), "stEvt:action stEvt:when");
  EXPECT_EQ(xmp.Names("/<xmpstruct>t:All/<xmpstruct>t:Noted"), "t:Inner");
  EXPECT_EQ(xmp.Names(Item(kHistory, 3)), "ParseResultOutOfRange");
  EXPECT_EQ(xmp.Names("/dc:format"), "ParseResultNotImplemented");
}

TEST(XmpValues, SetsTextsItemsAndLanguages) {
  const Xmp xmp(RichXmpPacket());
  // Number 3 is one past the two creators and appends C. The two texts then replace item 2, which
  // gives A, x, y, C.
  Must(xmp.Set(Item(kCreator, 3), Text("C")));
  Must(xmp.Set(Item(kCreator, 2), Texts({"x", "y"})));
  // The markup characters have to be escaped when written and come back unchanged.
  Must(xmp.Set("/<xmpbag>dc:subject", Texts({"a", "<b>", "&"})));
  Must(xmp.Set("/<xmpalt>dc:title/{'it'}", Text("Costa")));
  Must(xmp.Set("/<xmpalt>dc:rights", Text("© me")));
  // The struct, the sequence and its first item are all missing and are made on the way to the
  // leaf.
  Must(xmp.Set(Item("/<xmpstruct>t:New/<xmpseq>t:List", 1) + "/t:Leaf", Text("deep")));

  const Xmp again(xmp.Written());
  EXPECT_EQ(again.Get(kCreator), "Text[A,x,y,C]");
  EXPECT_EQ(again.Get("/<xmpbag>dc:subject"), "Text[a,<b>,&]");
  EXPECT_EQ(again.Names(kTitle), "{'x-default'} {'de-DE'} {'fr-FR'} {'it'}");
  EXPECT_EQ(again.Get("/<xmpalt>dc:rights"), "Text © me");
  EXPECT_EQ(again.Get("/<xmpstruct>t:New/<xmpseq>t:List/{uint=1}/t:Leaf"), "Text deep");
}

TEST(XmpValues, OneLanguageBesideTheDefaultKeepsItsText) {
  constexpr char kGerman[] = "/<xmpalt>dc:title/{'de-DE'}";
  // The text itself contains what looks like the attribute of the default item, so a search of the
  // raw packet must not take content for markup.
  const std::string german = "<rdf:li xml:lang='de-DE'>Ufer xml:lang='x-default'</rdf:li>";
  const auto title = [](const std::string& items) {
    return XmpPacketOf("<dc:title><rdf:Alt>" + items + "</rdf:Alt></dc:title>");
  };
  const Blob plain = title("<rdf:li xml:lang='x-default'>Coast</rdf:li>" + german);
  Blob wide;
  // A zero byte behind each ASCII character makes little-endian UTF-16 without a byte order mark.
  for (const char c : plain) wide += {c, '\0'};
  // The last packet has the German item first and an empty default, spelled with capitals and with
  // spaces around the equals sign.
  for (const Blob& packet : {plain, wide, title(german + "<rdf:li xml:lang = 'X-Default'/>")}) {
    const Xmp xmp(packet);
    // An edit elsewhere forces the packet to be written anew, which is when the two items could be
    // mixed up.
    Must(xmp.Set("/xmp:Label", Text("Red")));
    EXPECT_EQ(xmp.Names(kTitle), "{'x-default'} {'de-DE'}");
    EXPECT_EQ(xmp.Get(kGerman), "Text Ufer xml:lang='x-default'");
    const Xmp again(xmp.Written());
    EXPECT_EQ(again.Names(kTitle), "{'x-default'} {'de-DE'}");
    EXPECT_EQ(again.Get(kGerman), "Text Ufer xml:lang='x-default'");
  }

  // Removing French from three languages leads to the same pair, default and German, by another
  // way.
  const Xmp three(RichXmpPacket());
  const std::string before = three.Get(kGerman);
  Must(three.Remove("/<xmpalt>dc:title/{'fr-FR'}"));
  EXPECT_EQ(Xmp(three.Written()).Get(kGerman), before);
}

TEST(XmpValues, AnAliasOfTheXmpNamespacesKeepsItsOwnValue) {
  // Each pair holds an alias and the property that the toolkit takes it for, with different
  // values: xmp:Title and dc:title, exif:DateTimeDigitized and xmp:CreateDate, and so on. One
  // alias is an attribute, one is empty beside a struct, and one has a prefix of the packet's own.
  const Blob packet = XmpPacketOf(
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base title</rdf:li></rdf:Alt></dc:title>"
      "<xmp:Title>Alias title</xmp:Title><xmp:CreateDate>2002</xmp:CreateDate>"
      "<exif:DateTimeDigitized>2001</exif:DateTimeDigitized>"
      "<dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Base rights</rdf:li></rdf:Alt></dc:rights>"
      "<dc:creator rdf:parseType='Resource'/><xmp:Author/>"
      "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Base text</rdf:li></rdf:Alt>"
      "</dc:description><p:Caption "
      "xmlns:p='http://ns.adobe.com/photoshop/1.0/'>Caption</p:Caption>",
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' "
      "xmlns:xmpRights='http://ns.adobe.com/xap/1.0/rights/' xmpRights:Copyright='Alias rights'");
  const std::pair<std::string, std::string> stored[] = {
      {"/xmp:Title", "Text Alias title"},
      {kTitle, "Text Base title"},
      {"/xmp:CreateDate", "Text 2002"},
      {"/exif:DateTimeDigitized", "Text 2001"},
      {"/xmpRights:Copyright", "Text Alias rights"},
      {"/<xmpalt>dc:rights", "Text Base rights"},
      {"/xmp:Author", "Text "},
      {"/p:Caption", "Text Caption"},
      {"/<xmpalt>dc:description", "Text Base text"},
  };
  // The same packet in four encodings, of which only the little-endian UTF-16 has a byte order
  // mark.
  const Blob encodings[] = {
      packet,
      Hex("FF FE") + RunTool("iconv -f UTF-8 -t UTF-16LE in", packet),
      RunTool("iconv -f UTF-8 -t UTF-16BE in", packet),
      RunTool("iconv -f UTF-8 -t UTF-32LE in", packet),
  };
  for (const Blob& bytes : encodings) {
    SCOPED_TRACE(&bytes - encodings);
    const Xmp xmp(bytes);
    for (const auto& [path, expected] : stored) EXPECT_EQ(xmp.Get(path), expected) << path;
    // The listing groups names by namespace and does not follow the packet, where xmp:CreateDate
    // stands before xmp:Author.
    EXPECT_EQ(xmp.Names("/"),
              "xmpRights:Copyright <xmpalt>dc:title <xmpalt>dc:rights <xmpstruct>dc:creator "
              "<xmpalt>dc:description xmp:Title xmp:Author xmp:CreateDate exif:DateTimeDigitized "
              "p:Caption");
    // For the plain packet, adding a property and taking it away again has to lead back to the
    // state of one that was never edited.
    if (&bytes == encodings) {
      Must(xmp.Set("/xmp:Label", Text("Red")));
      Must(xmp.Remove("/xmp:Label"));
      EXPECT_EQ(xmp.Exported(), Xmp(packet).Exported());
    }

    // Both members of the title pair are changed, but only the alias of the rights pair, whose
    // base has to keep its text.
    Must(xmp.Set("/xmp:Title", Text("New alias")));
    Must(xmp.Set(kTitle, Text("New base")));
    Must(xmp.Set("/xmpRights:Copyright", Text("New rights")));
    const Blob written = xmp.Written();
    for (const char* kept :
         {"<xmp:Title>New alias</xmp:Title>", "<rdf:li xml:lang=\"x-default\">New base</rdf:li>",
          "<xmpRights:Copyright>New rights</xmpRights:Copyright>", ">Base rights<",
          "<xmp:CreateDate>2002</xmp:CreateDate>", "<exif:DateTimeDigitized>2001<", "<xmp:Author/>",
          ">Caption</p:Caption>", ">Base text<", "xmlns:xmp=", "xmlns:xmpRights=", "xmlns:p="}) {
      EXPECT_THAT(written, HasSubstr(kept));
    }
    EXPECT_THAT(written, Not(HasSubstr("cux.")));
    // Zero bytes would show that a wide encoding was kept or that encodings were mixed; an edited
    // packet is UTF-8.
    EXPECT_EQ(std::ranges::count(written, '\0'), 0);
    const Xmp again(written);
    EXPECT_EQ(again.Get("/xmp:Title") + again.Get(kTitle), "Text New aliasText New base");
    EXPECT_EQ(again.Get("/exif:DateTimeDigitized"), "Text 2001");
  }
}

TEST(XmpValues, NamesThatTheToolkitMergesAreKeptApart) {
  const Blob packet = XmpPacketOf(
      "<exif:DateTimeDigitized>2001</exif:DateTimeDigitized><exif:ExposureTime>1/8</"
      "exif:ExposureTime>"
      "<xmp:CreateDate>2002</xmp:CreateDate><xmpMM:InstanceID>xmp.iid:5</xmpMM:InstanceID>"
      "<tiff:Artist>Ann</tiff:Artist>"
      "<dc:creator><rdf:Seq><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>",
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'");
  Blob legacy = packet;
  // The 12 characters replaced are exactly rdf:about=''. The identifier put there must not
  // displace the xmpMM:InstanceID that the packet also has.
  legacy.replace(legacy.find("rdf:about=''"), 12, "rdf:about='uuid:1234'");
  const Xmp xmp(legacy);
  EXPECT_EQ(xmp.Get("/exif:DateTimeDigitized") + xmp.Get("/xmp:CreateDate"), "Text 2001Text 2002");
  EXPECT_EQ(xmp.Get("/tiff:Artist") + xmp.Get("/<xmpseq>dc:creator"), "Text AnnText[Bob]");
  EXPECT_EQ(xmp.Get("/xmpMM:InstanceID"), "Text xmp.iid:5");
  // Keeping the names apart is not an edit, so reading must not mark the packet as changed.
  EXPECT_EQ(xmp.Flags(), "");

  // The edit touches none of the paired names, so each of them has to come through it. The
  // namespace declaration even keeps its single quotes.
  Must(xmp.Set("/exif:ExposureTime", Text("1/4")));
  const Blob written = xmp.Written();
  for (const char* kept : {">2001<", ">2002<", ">Ann<", ">Bob<", ">xmp.iid:5<", "uuid:1234",
                           "xmlns:exif='http://ns.adobe.com/exif/1.0/'", ">1/4<"}) {
    EXPECT_THAT(written, HasSubstr(kept));
  }
  EXPECT_THAT(written, Not(HasSubstr("cux.")));
  EXPECT_EQ(Xmp(written).Get("/exif:DateTimeDigitized"), "Text 2001");
}

TEST(XmpValues, ALoneAliasKeepsItsName) {
  // Nothing stands under what they stand for: a simple property, the first item of an array, the
  // x-default of an alternative, and one written as an attribute.
  const Xmp xmp(XmpPacketOf(
      "<exif:DateTimeDigitized>2001</exif:DateTimeDigitized><pdf:Author>Ann</pdf:Author>"
      "<pdf:Title>Coast</pdf:Title>",
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' "
      "pdf:Creator='Tool'"));
  // The title is already listed with its new text, because the table is used only after the set
  // below, once on the edited parser and once on the written packet.
  const std::pair<std::string, std::string> stored[] = {
      {"/exif:DateTimeDigitized", "Text 2001"},
      {"/pdf:Author", "Text Ann"},
      {"/pdf:Title", "Text Shore"},
      {"/pdf:Creator", "Text Tool"},
      {"/xmp:CreateDate", "ParseResultNotFound"},
      {kCreator, "ParseResultNotFound"},
      {kTitle, "ParseResultNotFound"},
      {"/xmp:CreatorTool", "ParseResultNotFound"},
  };
  EXPECT_EQ(xmp.Names("/"), "pdf:Creator pdf:Author pdf:Title exif:DateTimeDigitized");
  Must(xmp.Set("/pdf:Title", Text("Shore")));
  Must(xmp.Set("/xmp:Label", Text("Red")));
  for (const auto& [path, expected] : stored) EXPECT_EQ(xmp.Get(path), expected) << path;
  const Blob written = xmp.Written();
  // No base name may turn up: "dc:" would betray dc:creator or dc:title, and "xmp:Create" would
  // betray xmp:CreateDate.
  EXPECT_THAT(written,
              AllOf(HasSubstr("<exif:DateTimeDigitized>2001</exif:DateTimeDigitized>"),
                    HasSubstr("<pdf:Author>Ann</pdf:Author>"),
                    HasSubstr("<pdf:Title>Shore</pdf:Title>"), HasSubstr("pdf:Creator='Tool'"),
                    Not(HasSubstr("dc:")), Not(HasSubstr("xmp:Create")), Not(HasSubstr("cux."))));
  const Xmp again(written);
  for (const auto& [path, expected] : stored) EXPECT_EQ(again.Get(path), expected) << path;
}

TEST(XmpValues, AnAliasIsKeptUnderEveryPrefixThatNamesItsNamespace) {
  // A packet's aliases are looked for in its text before its properties are laid out.
  constexpr char kExif[] = "'http://ns.adobe.com/exif/1.0/'";
  constexpr char kOther[] = "http://example.com/other/";
  // Behind names of aliases under many other prefixes.
  Blob others;
  // For 'e' this adds a namespace that ends in e/ and the attribute e:Title='e'. None of the six
  // is an alias, since their namespaces are unrelated, but a search by local name comes upon them
  // first.
  for (const char prefix : std::string_view("efghij")) {
    others += std::string(" xmlns:") + prefix + "='" + kOther + prefix + "/' " + prefix +
              ":Title='" + prefix + "'";
  }
  // The forms differ in where the prefix is bound: as the default namespace, on the element
  // itself, or on an outer one, with and without spaces around the equals sign.
  const Blob packets[] = {
      XmpPacketOf("<DateTimeDigitized xmlns=" + Blob(kExif) + ">2001</DateTimeDigitized>"),
      XmpPacketOf("<a:DateTimeDigitized xmlns:a=" + Blob(kExif) + ">2001</a:DateTimeDigitized>"),
      XmpPacketOf({}, "xmlns:b = " + Blob(kExif) + " b:DateTimeDigitized='2001'"),
      // Behind the declaration of a longer prefix, and behind another binding of the same one.
      XmpPacketOf({}, "xmlns:cd='" + Blob(kOther) + "' xmlns:c=" + Blob(kExif) +
                          " c:DateTimeDigitized='2001'"),
      XmpPacketOf("<d:DateTimeDigitized xmlns:d=" + Blob(kExif) + ">2001</d:DateTimeDigitized>",
                  "xmlns:d='" + Blob(kOther) + "'"),
      XmpPacketOf({}, others + " xmlns:k=" + Blob(kExif) + " k:DateTimeDigitized='2001'"),
      // Under one of the prefixes that bind the namespace, some of them more than once.
      XmpPacketOf("<m:DateTimeDigitized xmlns:m=" + Blob(kExif) + ">2001</m:DateTimeDigitized>",
                  "xmlns:l=" + Blob(kExif) + " xmlns:m=" + Blob(kExif)),
  };
  for (const Blob& packet : packets) {
    const Xmp xmp(packet);
    // An alias that was overlooked would be merged by the toolkit and answer here as
    // xmp:CreateDate.
    EXPECT_EQ(xmp.Get("/xmp:CreateDate"), "ParseResultNotFound") << packet;
  }
}

TEST(XmpValues, AnAliasThatIsNotThereStandsForWhatItNames) {
  // As other readers take it: a set that put the alias beside its property would give the packet
  // two values of one property, of which they keep one.
  const Xmp xmp(XmpPacketOf(
      "<xmp:CreateDate>2002</xmp:CreateDate>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"));
  // The reads go through names that the packet lacks, and none of them may print anything to the
  // error stream.
  testing::internal::CaptureStderr();
  // The date and the titles reach the stored base property. png:Author has none to fall back on,
  // as there is no dc:creator.
  const std::pair<std::string, std::string> read[] = {
      {"/exif:DateTimeDigitized", "Text 2002"},
      {"/pdf:Title", "Text Base"},
      {"/<xmpalt>xmp:Title", "Text Base"},
      {"/png:Author", "ParseResultNotFound"},
  };
  for (const auto& [path, expected] : read) EXPECT_EQ(xmp.Get(path), expected) << path;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Setting through the alias changes the base, so the listing gains no name and the written
  // packet does not mention the alias.
  Must(xmp.Set("/exif:DateTimeDigitized", Text("2001")));
  Must(xmp.Set("/pdf:Title", Text("Alias")));
  EXPECT_EQ(xmp.Get("/xmp:CreateDate") + xmp.Get(kTitle), "Text 2001Text Alias");
  EXPECT_EQ(xmp.Names("/"), "xmp:CreateDate <xmpalt>dc:title");
  EXPECT_THAT(xmp.Written(), AllOf(HasSubstr(">2001<"), HasSubstr(">Alias<"),
                                   Not(HasSubstr("DateTimeDigitized")), Not(HasSubstr("pdf:"))));
}

TEST(XmpValues, AnAliasSetBesideWhatItStandsForReachesOtherReaders) {
  // A reader that merges an alias into what it stands for keeps one value of the two, here the
  // old one: the packet must not hold both names with different values.
  const Xmp xmp(XmpPacketOf(
      "<xmp:CreateDate>2002</xmp:CreateDate>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"));
  Must(xmp.Set("/exif:DateTimeDigitized", Text("2001")));
  Must(xmp.Set("/pdf:Title", Text("Alias")));
  const Blob written = xmp.Written();
  // AllOf matches only when both values are present, so either one alone passes and the pair
  // fails.
  EXPECT_THAT(written, Not(AllOf(HasSubstr(">2001<"), HasSubstr(">2002<"))));
  EXPECT_THAT(written, Not(AllOf(HasSubstr(">Alias<"), HasSubstr(">Base<"))));
}

TEST(XmpValues, ARefusedSetChangesNothing) {
  std::string too_deep;
  // 254 nested structs and a leaf are more levels than the parser agrees to read back.
  for (int i = 0; i < 254; ++i) too_deep += "/<xmpstruct>t:Down";
  // Several paths fail only behind a step that would create t:New, so whatever was made on the way
  // has to be taken back. The bytes EF BF BF are U+FFFF, a character that XML does not allow.
  const std::tuple<std::string, Value, Result> cases[] = {
      {"/dc:source", Texts({"a"}), ParseResultUnexpectedClass},
      {"/<xmpstruct>t:New/<xmpalt>t:Names", Texts({"a"}), ParseResultUnexpectedClass},
      {"/<xmpstruct>t:New", Text("a"), ParseResultInvalidRequest},
      {"/dc:source", Long(1), ParseResultBadValueType},
      {"/", Text("a"), ParseResultUnexpectedClass},
      {"/nosuch:a", Text("a"), ParseResultNotFound},
      {"/<xmpstruct>t:New/nosuch:a", Text("a"), ParseResultNotFound},
      {"/dc:creator", Text("a"), ParseResultNotFound},
      {Item("/<xmpbag>t:New", 2), Text("a"), ParseResultOutOfRange},
      {Item(kCreator, 0), Text("a"), ParseResultOutOfRange},
      // No property without a kind has items.
      {Item("/t:New", 1), Text("a"), ParseResultNotFound},
      {"@[2:1],/dc:source", Text("a"), ParseResultNotCreated},
      // Each of these would give a packet that cannot be read again.
      {"/rdf:Description", Text("a"), ParseResultNotFound},
      {"/<xmpstruct>t:All/rdf:value", Text("a"), ParseResultNotFound},
      {"/dc:source", Text("\xEF\xBF\xBF"), ParseResultBadData},
      {"/<xmpalt>dc:title/{'\xEF\xBF\xBF'}", Text("a"), ParseResultBadData},
      {too_deep + "/t:Leaf", Text("a"), ParseResultBadData},
  };
  // One packet has no edits and the other has one. Undoing a refused set must neither mark the
  // first as changed nor throw away the earlier edit of the second.
  const Xmp untouched(RichXmpPacket());
  const Xmp edited(RichXmpPacket());
  Must(edited.Set("/xmp:Label", Text("kept")));
  for (const Xmp* xmp : {&untouched, &edited}) {
    const Blob before = xmp->Exported();
    for (const auto& [path, value, expected] : cases) {
      EXPECT_EQ(xmp->Set(path, value), expected) << path;
      EXPECT_EQ(xmp->Exported(), before) << path;
    }
  }
  EXPECT_EQ(untouched.Flags(), "");
  // Compares with the stored bytes, not with an export, so even a harmless rewrite would fail.
  EXPECT_EQ(untouched.Written(), RichXmpPacket());
}

TEST(XmpValues, ARefusedObjectChangesNothing) {
  Blob packet = XmpPacketOf(
      "<xmp:Title>Alias</xmp:Title><dc:creator><rdf:Seq><rdf:li>B</rdf:li></rdf:Seq></dc:creator>"
      "<t:S rdf:parseType='Resource'><t:Field>F</t:Field></t:S>",
      "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='A'");
  // The about value, the alias and the note property sit outside the nodes being set. They are
  // here to show that undoing a refusal restores the packet as a whole.
  packet.replace(packet.find("rdf:about=''"), 12, "rdf:about='urn:picture'");
  // A directory's values are numbers, which no XMP node takes.
  const Document tiff(BuildTiff({GrayImage()}));
  const Value directory = tiff.GetValue("/ifd");
  const Xmp refused(packet);
  const Xmp twin(packet);
  // Both get the same edit, and only one is then offered the directory. The field must read G
  // afterwards, since a fall back to the stored packet would bring F back.
  for (const Xmp* xmp : {&refused, &twin}) Must(xmp->Set("/<xmpstruct>t:S/t:Field", Text("G")));
  for (const char* path : {kCreator, "/<xmpstruct>t:S"}) {
    EXPECT_EQ(refused.Set(path, directory), ParseResultBadValueType) << path;
  }
  EXPECT_EQ(refused.Get(kCreator) + refused.Get("/<xmpstruct>t:S/t:Field"), "Text[B]Text G");
  // A further edit makes both write their packets, so a difference hidden in the refused one would
  // show.
  for (const Xmp* xmp : {&refused, &twin}) Must(xmp->Set("/xmp:Label", Text("L")));
  EXPECT_EQ(refused.Written(), twin.Written());
  EXPECT_THAT(refused.Written(), HasSubstr("rdf:about='urn:picture'"));
}

TEST(XmpValues, ANameThatIsNoXmlNameIsAPathErrorAndPrintsNothing) {
  const Xmp xmp(RichXmpPacket());
  testing::internal::CaptureStderr();
  // XML names cannot start with a digit or be empty. These are refused as malformed paths before
  // any lookup, for reads as well as for sets and removals.
  for (const char* path : {"/xmp:1abc", "/1x:Label", "/<xmpstruct>t:All/t:9", "/xmp:"}) {
    EXPECT_EQ(xmp.Set(path, Text("a")), ResultPathBadName) << path;
    EXPECT_EQ(xmp.Get(path), "ResultPathBadName") << path;
    EXPECT_EQ(xmp.Remove(path), ResultPathBadName) << path;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // An underscore may start a name, so this path is well formed and merely finds nothing.
  EXPECT_EQ(xmp.Get("/<xmpstruct>t:All/t:_9"), "ParseResultNotFound");
  EXPECT_EQ(xmp.Flags(), "");
}

TEST(XmpValues, PrefixesMeanWhatThePacketDeclares) {
  const Xmp first(XmpPacketOf("<t:Name>A</t:Name>"));
  // Binds the prefix t to another namespace than the first packet does, while both are open in one
  // process.
  const Blob other =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:t='http://other.example/ns/'>"
      "<t:Name>B</t:Name><t:S rdf:parseType='Resource'><t:F>f</t:F></t:S>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  const Xmp second(other);
  EXPECT_EQ(first.Get("/t:Name") + second.Get("/t:Name"), "Text AText B");
  EXPECT_EQ(second.Names("/"), "t:Name <xmpstruct>t:S");
  EXPECT_EQ(second.Names("/<xmpstruct>t:S"), "t:F");
  // The copy of a struct has to take along the packet's own meaning of t, or its field could not
  // be found.
  EXPECT_EQ(second.GetTree("/<xmpstruct>t:S").Get("/t:F"), "Text f");

  Must(second.Set("/t:Name", Text("C")));
  Must(second.Set("/<xmpstruct>t:S/t:G", Text("g")));
  EXPECT_EQ(second.Get("/<xmpstruct>t:S/t:G"), "Text g");
  const Blob written = second.Exported();
  EXPECT_THAT(written, Not(HasSubstr("http://example.com/test/")));
  EXPECT_THAT(written, AllOf(HasSubstr(">C<"), HasSubstr(">g<"), Not(HasSubstr(">B<"))));
  // The edit of the second packet must not reach the first through the prefix that they share.
  EXPECT_EQ(first.Exported().find(">C<"), Blob::npos);
  // Written, it keeps its prefix, under which the toolkit knows another namespace.
  EXPECT_THAT(written, HasSubstr("xmlns:t=\"http://other.example/ns/\""));
  EXPECT_EQ(Xmp(second.Written()).Get("/t:Name"), "Text C");
}

TEST(XmpValues, APrefixThatTheToolkitKnowsNamesItsOwnNamespace) {
  // The wrapper binds xmp, and the description binds dc, to other namespaces than the toolkit has
  // for them. A prefix of the packet's own, like u, is followed, but a known one means the
  // toolkit's namespace, so the packet's dc:format is not found.
  const Xmp xmp(
      "<xmp:xmpmeta xmlns:xmp='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:dc='http://other.example/dc/' "
      "xmlns:u='http://example.com/u/'><dc:format>own</dc:format>"
      "<u:Name>n</u:Name></rdf:Description></rdf:RDF></xmp:xmpmeta>");
  EXPECT_EQ(xmp.Get("/u:Name"), "Text n");
  EXPECT_EQ(xmp.Get("/dc:format"), "ParseResultNotFound");
  Must(xmp.Set("/xmp:Label", Text("Red")));
  // Creates a second dc:format, in the toolkit's namespace, beside the one that the packet already
  // has under the same spelling.
  Must(xmp.Set("/dc:format", Text("image/png")));
  EXPECT_EQ(xmp.Get("/xmp:Label") + xmp.Get("/dc:format"), "Text RedText image/png");
  const Xmp again(xmp.Written());
  EXPECT_EQ(again.Get("/xmp:Label") + again.Get("/dc:format"), "Text RedText image/png");
  EXPECT_EQ(RunTool("exempi -X -R -g xmp:Label in", xmp.Written()), "Red\n");
  Must(again.Remove("/xmp:Label"));
  // The packet's own dc:format with the text "own" has survived both edits.
  EXPECT_THAT(again.Written(), AllOf(Not(HasSubstr("Label")), HasSubstr(">own</dc:format>")));
}

TEST(XmpValues, Removes) {
  const Xmp xmp(RichXmpPacket(4000));
  EXPECT_EQ(xmp.Remove("/dc:source"), ParseResultNotFound);
  EXPECT_EQ(xmp.Remove(Item(kCreator, 3)), ParseResultOutOfRange);
  // The quotes in the language must neither match 'de-DE' nor upset the search.
  EXPECT_EQ(xmp.Remove("/<xmpalt>dc:title/{'de-DE\"'}"), ParseResultNotFound);
  EXPECT_EQ(xmp.Flags(), "");

  // Items move up after a removal: B becomes number 1, so the same path is removed twice. With its
  // last item gone, the array itself no longer exists.
  Must(xmp.Remove(Item(kCreator, 1)));
  EXPECT_EQ(xmp.Get(kCreator), "Text[B]");
  Must(xmp.Remove(Item(kCreator, 1)));
  EXPECT_EQ(xmp.Exists(kCreator), "false");
  Must(xmp.Remove("/<xmpalt>dc:title/{'fr-FR'}"));
  EXPECT_EQ(xmp.Names(kTitle), "{'x-default'} {'de-DE'}");
  EXPECT_EQ(xmp.Flags(), "modified removed");
  // The "removed" flag is raised by the loss of a part, whereas WasRemoved tells whether the whole
  // block is gone, which only the removal of "/" brings about.
  EXPECT_FALSE(WasRemoved(*xmp.Hosted()));

  Must(xmp.Remove("/"));
  EXPECT_TRUE(WasRemoved(*xmp.Hosted()));
  EXPECT_EQ(xmp.Get("/dc:format"), "ParseResultNotFound");
  EXPECT_EQ(xmp.Exists("/"), "false");
}

TEST(XmpSubtrees, AreIndependentCopiesWithPathsOfTheirOwn) {
  const Xmp xmp(RichXmpPacket());
  const Tree event = xmp.GetTree(Item(kHistory, 2));
  EXPECT_EQ(event.Names("/"), "stEvt:action");
  EXPECT_EQ(event.Flags(), "");
  // The prefix @[2:1] forbids creating anything: stEvt:when is missing from this event and is
  // refused, while stEvt:action exists and is changed.
  EXPECT_EQ(event.Set("@[2:1],/stEvt:when", Text("never")), ParseResultNotCreated);
  EXPECT_EQ(event.Set("@[2:1],/stEvt:action", Text("printed")), ResultOk);
  EXPECT_EQ(event.Get("/stEvt:action"), "Text printed");
  EXPECT_EQ(xmp.Get(Item(kHistory, 2) + "/stEvt:action"), "Text saved");

  const Tree all = xmp.GetTree(kAll);
  // The copy still has the struct's own element around the fields, so both packets can be compared
  // inside t:All.
  EXPECT_EQ(Inside(Xmp(all.Written()).Exported(), "t:All"), Inside(xmp.Exported(), "t:All"));
  EXPECT_EQ(all.GetTree(Item("/<xmpseq>t:Choice", 2)).Get("/t:Width"), "Text 2");

  // A struct without fields gives an empty packet, which can be read and written.
  const Tree empty =
      Xmp(XmpPacketOf("<t:Empty rdf:parseType='Resource'/>")).GetTree("/<xmpstruct>t:Empty");
  EXPECT_EQ(empty.Names("/"), "");
  EXPECT_EQ(empty.Exists("/t:Field"), "false");
  EXPECT_EQ(empty.Get("/"), "Object");
  EXPECT_EQ(empty.Get("/t:Field"), "ParseResultNotFound");
  Must(empty.Set("/t:Field", Text("new")));
  EXPECT_EQ(empty.Get("/t:Field"), "Text new");

  // The copy is taken from the edited tree, so it has the unsaved text and the same flags as its
  // source.
  Must(xmp.Set("/dc:source", Text("new")));
  const Tree clone = xmp.GetTree("/");
  EXPECT_EQ(clone.Get("/dc:source"), "Text new");
  EXPECT_EQ(clone.Flags(), xmp.Flags());
}

TEST(XmpSubtrees, AnAliasKeepsItsOwnNameInItsCopy) {
  const Xmp xmp(XmpPacketOf(
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Base</rdf:li></rdf:Alt></dc:title>"
      "<xmp:Title rdf:parseType='Resource'><t:Text>alias</t:Text></xmp:Title>"
      "<t:Holder rdf:parseType='Resource'><xmp:Title rdf:parseType='Resource'>"
      "<t:Text>field</t:Text></xmp:Title></t:Holder>"
      "<t:Other rdf:parseType='Resource'><p:Caption rdf:parseType='Resource'>"
      "<t:Text>caption</t:Text></p:Caption></t:Other>",
      "xmlns:p='http://ns.adobe.com/photoshop/1.0/'"));
  // The copy of a field has that name on top, where the toolkit takes it for an alias.
  const std::tuple<std::string, std::string, std::string> copies[] = {
      {"/<xmpstruct>xmp:Title", "<xmp:Title", "alias"},
      {"/<xmpstruct>t:Holder/<xmpstruct>xmp:Title", "<xmp:Title", "field"},
      {"/<xmpstruct>t:Other/<xmpstruct>p:Caption", "<p:Caption", "caption"},
  };
  for (const auto& [path, name, text] : copies) {
    SCOPED_TRACE(path);
    const Tree copy = xmp.GetTree(path);
    EXPECT_EQ(copy.Names("/"), "t:Text");
    EXPECT_EQ(copy.Get("/t:Text"), "Text " + text);
    Must(copy.Set("/t:More", Text("more")));
    EXPECT_EQ(copy.Get("/t:Text") + copy.Get("/t:More"), "Text " + text + "Text more");
    // The copy is merged into itself, so its fields have to be collected before the new node
    // becomes part of them.
    Must(copy.Set("/<xmpstruct>t:Self", ObjectValue(copy.Parser())));
    EXPECT_EQ(copy.Get("/<xmpstruct>t:Self/t:Text"), "Text " + text);
    // Takes the nested copy out again, so that the written packet shows only the fields of the
    // struct itself.
    Must(copy.Remove("/<xmpstruct>t:Self"));
    const Blob written = copy.Written();
    EXPECT_THAT(written, AllOf(HasSubstr(name), HasSubstr(">" + text + "<"), HasSubstr(">more<"),
                               Not(HasSubstr("dc:")), Not(HasSubstr("cux."))));
    // Each round replaces the t:Copy of the round before, so the text read back belongs to the
    // current copy.
    Must(xmp.Set("/<xmpstruct>t:Copy", ObjectValue(copy.Parser())));
    EXPECT_EQ(xmp.Get("/<xmpstruct>t:Copy/t:Text"), "Text " + text);
  }
  EXPECT_EQ(xmp.Get(kTitle) + xmp.Get("/<xmpstruct>xmp:Title/t:Text"), "Text BaseText alias");
}

TEST(XmpSubtrees, AnObjectReplacesTheChildrenOfANodeWithoutLoss) {
  const Xmp xmp(RichXmpPacket());
  // Leaves a child behind that the object lacks. The comparison below holds only if the old
  // children are replaced, not added to.
  Must(xmp.Set("/<xmpstruct>t:Copy/t:Old", Text("gone")));
  Must(xmp.Set("/<xmpstruct>t:Copy", xmp.GetValue(kAll)));
  EXPECT_EQ(Inside(xmp.Exported(), "t:Copy"), Inside(xmp.Exported(), "t:All"));

  // The first event is saved as number 3 before number 1 is overwritten with the second. That is
  // why item 1 ends up with an action alone, while the time 2020 is found in item 3.
  Must(xmp.Set(Item(kHistory, 3), xmp.GetValue(Item(kHistory, 1))));
  Must(xmp.Set(Item(kHistory, 1), xmp.GetValue(Item(kHistory, 2))));
  Must(xmp.Set("/<xmpbag>t:Events", xmp.GetValue(kHistory)));
  EXPECT_EQ(xmp.Names(Item("/<xmpbag>t:Events", 1)), "stEvt:action");
  EXPECT_EQ(xmp.Get(Item("/<xmpbag>t:Events", 3) + "/stEvt:when"), "Text 2020");
  // The array was created as a bag, and a bag does not answer to the path of a sequence.
  EXPECT_EQ(xmp.Exists("/<xmpseq>t:Events"), "false");

  const Tree all = xmp.GetTree(kAll);
  // The object is the parser being edited. The new struct holds its fields as they were before the
  // set, so it contains no t:Self of its own.
  Must(all.Set("/<xmpstruct>t:Self", ObjectValue(all.Parser())));
  EXPECT_EQ(all.Get("/<xmpstruct>t:Self/t:Text"), "Text plain");
  EXPECT_EQ(all.Exists("/<xmpstruct>t:Self/<xmpstruct>t:Self"), "false");

  EXPECT_EQ(all.GetTree("/<xmpstruct>t:Hollow").Exists("/"), "false");
  // An object without fields is still a value: it empties the struct that it is set on.
  Must(xmp.Set(kAll, all.GetValue("/<xmpstruct>t:Hollow")));
  EXPECT_EQ(xmp.Exists("/<xmpstruct>t:All/t:Text"), "false");
}

TEST(XmpSubtrees, AFailedMergeBringsTheOldChildrenBack) {
  const Xmp xmp(RichXmpPacket());
  const Blob before = xmp.Exported();
  const Tree event = xmp.GetTree(Item(kHistory, 1));
  const auto no_parser = MemoryStream();
  // The first object is a parser that could be merged, the second a stream that is none. The old
  // children have to return although half of the array was usable.
  CuxUnknown_i* const objects[] = {&event.Parser(), no_parser.Get()};
  const Value value = EmptyValue();
  Must(value->SetObjectArray(objects, 2));
  EXPECT_EQ(xmp.Set(kAll, value), ResultNoInterface);
  // Named fields do not fit into an array, and a simple property takes no children at all; the two
  // cases have different errors.
  EXPECT_EQ(xmp.Set(kCreator, ObjectValue(event.Parser())), ParseResultNotFound);
  EXPECT_EQ(xmp.Set("/dc:format", ObjectValue(event.Parser())), ParseResultNotImplemented);
  EXPECT_EQ(xmp.Exported(), before);
}

/// A client's own parser, which shows an XMP parser's tree by text paths alone.
class ForeignTree : public Component<CuxBaseBlockParse_i> {
 public:
  explicit ForeignTree(Tree tree) : tree_(std::move(tree)) {}

  Result GetValue(const char16_t* path, CuxVariant_i* value) override {
    // Answers with a number whatever the tree holds, which gives the merge a value that no XMP
    // node accepts.
    if (std::u16string_view(path) == u"/t:Number") return value->SetLong(1);
    return tree_.Parser().GetValue(path, value);
  }
  Result GetChildNames(const char16_t* path, CuxVariant_i* names) override {
    return tree_.Parser().GetChildNames(path, names);
  }

  // Every path-list call and every edit is refused, so a merge that used more than GetValue and
  // GetChildNames would fail.
  Result GetValueAt(CuxPathBlockList_i*, CuxVariant_i*) override { return kNo; }
  Result SetValueAt(CuxPathBlockList_i*, CuxVariant_i*) override { return kNo; }
  Result SetValue(const char16_t*, CuxVariant_i*) override { return kNo; }
  Result RemoveAt(CuxPathBlockList_i*) override { return kNo; }
  Result Remove(const char16_t*) override { return kNo; }
  Result GetChildNamesAt(CuxPathBlockList_i*, CuxVariant_i*) override { return kNo; }
  Result GetChildNamesExAt(CuxPathBlockList_i*, CuxVariant_i*) override { return kNo; }
  Result GetChildNamesEx(const char16_t*, CuxVariant_i*) override { return kNo; }
  Result ExistsAt(CuxPathBlockList_i*, bool*) override { return kNo; }
  Result Exists(const char16_t*, bool*) override { return kNo; }
  Result GetModifiedFlags(bool*, bool*, bool*) override { return kNo; }
  Result LoadAll() override { return kNo; }
  Result WriteTo(CuxStream_i*) override { return kNo; }
  Result GetSize(u64*) override { return kNo; }
  u32 GetByteOrder() override { return 0; }
  u32 GetParserType() override { return 0; }

 private:
  static constexpr Result kNo = ParseResultNotImplemented;
  Tree tree_;
};

TEST(XmpSubtrees, AnyParserMergesByItsListing) {
  const Xmp source(RichXmpPacket());
  Must(source.Remove(kAll));
  // The foreign parser wraps the same tree as the source, so the set of t:Number below shows up in
  // its listing.
  const Value foreign = ObjectValue(*MakeObject<ForeignTree>(source));
  const Xmp xmp;
  Must(xmp.Set(kAll, foreign));
  const Tree all = xmp.GetTree(kAll);
  EXPECT_EQ(all.Names("/"), source.Names("/"));
  EXPECT_EQ(all.Get(kTitle), "Text Coast");
  EXPECT_EQ(all.Get("/<xmpalt>dc:title/{'de-DE'}"), "Text Küste");
  EXPECT_EQ(all.Get(Item(kHistory, 1) + "/stEvt:when"), "Text 2020");

  const Blob before = xmp.Exported();
  Must(source.Set("/t:Number", Text("1")));
  // The listing now has t:Number, whose value arrives as a number. The refusal comes with other
  // children of the same object fit to be merged, and the export shows that none of them stayed.
  EXPECT_EQ(xmp.Set(kAll, foreign), ParseResultBadValueType);
  EXPECT_EQ(xmp.Exported(), before);
}

TEST(XmpPacket, RepairsStrayBytesAndKeepsShortReferences) {
  // Bytes that are not UTF-8 are taken as Windows-1252: 80 becomes the euro sign, and in C3 C3 A9
  // only the first C3 is stray. Control characters become one space each, as bytes and as
  // references alike. The text &amp;#x1; is an escaped ampersand and no reference, so it stays.
  const std::pair<Blob, std::string> cases[] = {
      {"caf\xE9 \x80", "caf\u00E9 \u20AC"},
      {"\xC3\xC3\xA9\xE2\x82", "\u00C3\u00E9\u00E2\u201A"},
      {"\x01\x7F\x81&#x1;&#x1f;", "     "},
      {"caf&#xE9;&#x3c;&#xA;&#x20AC;&amp;#x1;", "caf\u00E9<\n\u20AC&#x1;"},
      // Behind a line feed, among bytes that need nothing.
      {"line\nfeed\x01 caf\xE9 line\tfeed\x7F.", "line\nfeed  caf\u00E9 line\tfeed ."},
  };
  for (const auto& [stored, text] : cases) {
    const Xmp xmp;
    ASSERT_EQ(xmp.Open(XmpPacketOf("<dc:format>(" + stored + ")</dc:format>")), ResultOk);
    EXPECT_EQ(xmp.Get("/dc:format"), "Text (" + text + ")");
  }
}

TEST(XmpPacket, RefusesWhatItCannotRead) {
  const auto nested = [](int levels, std::string_view start_tag) {
    Blob open, close;
    // Each start tag gets one end tag, so the packets are well formed at every depth and only the
    // number of levels decides.
    for (int i = 0; i < levels; ++i) open += start_tag, close += "</t:A>";
    return WithoutWrapper(XmpPacketOf(open + close));
  };
  const Blob plain = "<t:A rdf:parseType='Resource'>";
  // 250 levels are read and the 260 below are not, so the limit lies between them.
  EXPECT_EQ(Xmp().Open(nested(250, plain)), ResultOk);
  const Blob packet = RichXmpPacket();
  // Some packets hide end tags in comments, processing instructions and CDATA, or "/>" in an
  // attribute value; counting those would make the nesting look shallow. With 200000 levels, a
  // reader that recursed without a limit would exhaust its stack.
  const Blob cases[] = {
      packet.substr(0, packet.size() / 2),
      packet + "junk",
      Zeros(64),
      nested(260, plain),
      nested(260, plain + "<!--></t:A>--><?pi </t:A>?>"),
      nested(200000, "<t:A t:B='/>'><![CDATA[</t:A>]]>"),
      Utf16(nested(260, plain), Endian::Big),
      Hex("FF FE") + Utf16(nested(260, plain), Endian::Little),
  };
  for (const Blob& bytes : cases) {
    const Xmp xmp;
    EXPECT_EQ(xmp.Open(bytes), ParseResultBadData) << &bytes - cases;
    // After a failed open, reading says that nothing is open, while a set reports the bad data and
    // does not start a new packet over it.
    EXPECT_EQ(xmp.Get("/dc:format"), "ParseResultNotOpened");
    EXPECT_EQ(xmp.Set("/dc:format", Text("a")), ParseResultBadData);
  }
  EXPECT_EQ(Xmp().Open(""), ParseResultNullArgument);
  EXPECT_EQ(Xmp().Hosted()->Init(MemoryStream(packet).Get(), kBigEndian, 0, 0xFFFFFFFF),
            ParseResultBadFormat);
}

TEST(XmpPacket, AnEditKeepsThePropertiesOfAPacketWithoutTheMetadataElement) {
  const Blob packet = RichXmpPacket();
  const std::size_t start = packet.find("<rdf:RDF");
  // Takes the RDF element alone, up to the end tag of the wrapper that is left out.
  const Blob rdf = packet.substr(start, packet.find("</x:xmpmeta>") - start);
  const Xmp expected(packet);
  Must(expected.Set("/xmp:Label", Text("new")));
  // The second case has a decoy start tag in a comment and zero bytes at the end; the third has
  // the wrapper's name in a wrong namespace.
  const Blob cases[] = {
      rdf,
      "<?xpacket begin=''?><!--<rdf:RDF>-->" + rdf + "<?xpacket end='w'?>" + Zeros(3),
      "<x:xmpmeta xmlns:x='misspelt'><x:empty/>" + rdf + "</x:xmpmeta>",
      Utf16(rdf, Endian::Big),
      Hex("FF FE") + Utf16(rdf, Endian::Little),
  };
  for (const Blob& bytes : cases) {
    const Xmp xmp(bytes);
    // A refused set comes first, so that undoing it must not lose the properties either.
    EXPECT_EQ(xmp.Set("/<xmpstruct>t:New", Text("undone")), ParseResultInvalidRequest);
    Must(xmp.Set("/xmp:Label", Text("new")));
    EXPECT_EQ(Xmp(xmp.Written()).Exported(), expected.Exported()) << &bytes - cases;
  }
}

TEST(XmpPacket, Utf16AndUtf32AreRewrittenAsUtf8) {
  const Blob packet = XmpPacketOf(
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>\xE2\x82\xAC"
      "\xF0\x9F\x93\xB7</rdf:li></rdf:Alt></dc:title>",
      "dc:format='a'");
  const Blob utf32be = RunTool("iconv -f UTF-8 -t UTF-32BE in", packet);
  const Blob utf32le = RunTool("iconv -f UTF-8 -t UTF-32LE in", packet);
  // The first packet has no title and no byte order mark, so the zero bytes alone give its
  // encoding away.
  const Blob cases[] = {
      Utf16(WithoutWrapper(XmpPacketOf("", "dc:format='a'")), Endian::Little),
      utf32be,
      utf32le,
      Hex("0000FEFF") + utf32be,
      Hex("FFFE0000") + utf32le,
      // Which it names no longer when it is UTF-8.
      RunTool("iconv -f UTF-8 -t UTF-16BE in", "<?xml version='1.0' encoding='UTF-16'?>" + packet),
      RunTool("iconv -f UTF-8 -t UTF-32LE in",
              "<?xml version=\"1.0\" encoding=\"UTF-32\"?>" + packet),
  };
  for (const Blob& stored : cases) {
    const Xmp xmp(stored);
    // Nothing was edited, but the stored bytes cannot stay as they are, so the packet reports a
    // change from the start.
    EXPECT_EQ(xmp.Flags(), "modified");
    EXPECT_EQ(xmp.Get("/dc:format"), "Text a");
    EXPECT_THAT(xmp.Written(), HasSubstr("<dc:format>a</dc:format>"));
    // UTF-8 needs less room here, and the rest is padded so that the packet keeps its length and
    // fits its place.
    EXPECT_EQ(xmp.Written().size(), stored.size());
    if (&stored != cases) {
      EXPECT_EQ(xmp.Get(kTitle), "Text \xE2\x82\xAC\xF0\x9F\x93\xB7");
      // Converting UTF-8 to UTF-8 makes iconv stop at malformed bytes. The second character lies
      // beyond U+FFFF and is a surrogate pair in UTF-16, which must not be turned into two
      // separate sequences.
      EXPECT_THAT(RunTool("iconv -f UTF-8 -t UTF-8 in", xmp.Written()),
                  HasSubstr("\xF0\x9F\x93\xB7"));
    }
  }
}

TEST(XmpPacket, AnUntouchedPacketKeepsItsBytesThoughItWouldSerialiseLonger) {
  Blob attributes;
  // A hundred short attributes: written as elements they would need more room than the packet has,
  // which the assertion below makes sure of.
  for (int i = 0; i < 100; ++i) attributes += " t:Setting" + std::to_string(i) + "='0'";
  const Blob packet = XmpPacketOf("", attributes);
  const Xmp xmp(packet, kXmpPaddingUnit);
  ASSERT_GT(Xmp(packet).Exported().size(), packet.size());
  // The second round reads from the stream that the first one wrote, since Rebase makes it the
  // packet's new source.
  for (int save = 0; save < 2; ++save) {
    EXPECT_EQ(xmp.Flags(), "");
    const auto file = MemoryStream();
    Must(xmp.Hosted()->WriteAt(file.Get(), 0, nullptr));
    Must(xmp.Hosted()->Rebase(file.Get(), 0));
    EXPECT_EQ(ContentOf(*file), packet);
  }
}

TEST(XmpPacket, AnEditWritesAnewOnlyWhatItTouched) {
  const Blob head =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
  const Blob tail = "</rdf:RDF></x:xmpmeta>";
  const Blob rated =
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/>";
  const Blob apart =
      "\n <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
      "  <dc:format>a</dc:format>\n </rdf:Description>\n"
      " <rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
      "  <xmp:Rating>1</xmp:Rating>\n </rdf:Description>\n";
  Blob labelled = apart;
  // The end tag has 13 characters, so the label goes in right behind it.
  labelled.insert(labelled.find("</xmp:Rating>") + 13, "\n  <xmp:Label>Red</xmp:Label>");
  // Each row gives the whole expected description, white space included, so a change to anything
  // but the edited property fails.
  const struct {
    const Blob& stored;
    const char* path;
    const char* value;  // Removes where there is none.
    Blob written;
  } cases[] = {
      // An empty element gains an end tag.
      {rated, "/xmp:Label", "Red",
       "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'>"
       "<xmp:Label>Red</xmp:Label></rdf:Description>"},
      {rated, "/xmp:Rating", "4",
       "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
       "<xmp:Rating>4</xmp:Rating></rdf:Description>"},
      {rated, "/xmp:Rating", nullptr,
       "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'/>"},
      // A new property joins its namespace, with the white space of the property before it.
      {apart, "/xmp:Label", "Red", labelled},
      {labelled, "/xmp:Label", nullptr, apart},
      {apart, "/dc:format", "b", Blob(apart).replace(apart.find(">a<"), 3, ">b<")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    const Xmp xmp(head + row.stored + tail);
    Must(row.value ? xmp.Set(row.path, Text(row.value)) : xmp.Remove(row.path));
    Blob written = xmp.Written();
    // What it is shorter by pads it at the end, where it has no trailer.
    written.erase(written.find_last_not_of(" \n") + 1);
    EXPECT_EQ(written, head + row.written + tail);
    EXPECT_EQ(Xmp(written).Get(row.path),
              row.value ? "Text " + Blob(row.value) : "ParseResultNotFound");
  }
}

TEST(XmpPacket, GrowsByPaddingUnits) {
  // The third argument is the padding: what an empty packet lacks to 3000 bytes.
  const Blob stored = XmpPacketOf("", "", 3000 - XmpPacketOf("").size());
  // A packet that fits stays at 3000 bytes. One that does not grows by whole units until there is
  // room to spare: 3500 gives 3000 + 2560 = 5560, and 5560 itself takes a further unit to 8120.
  const struct {
    u32 unit, filled, written, line_feeds;
    const char* flags;
  } cases[] = {
      {2560, 2899, 3000, 0, "modified"},          {2560, 2898, 3000, 1, "modified"},
      {2560, 3000, 3000, 0, "modified"},          {2560, 3500, 5560, 20, "modified resized"},
      {2560, 5560, 8120, 25, "modified resized"}, {0, 3500, 3500, 0, "modified resized"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.filled);
    const Xmp xmp(stored, row.unit);
    xmp.FillTo(row.filled);
    const Blob written = xmp.Written();
    EXPECT_EQ(written.size(), row.written);
    EXPECT_EQ(WrittenSizeOf(xmp.Parser()), row.written);
    EXPECT_EQ(xmp.Flags(), row.flags);
    // The trailer stays as stored.
    EXPECT_THAT(written, EndsWith(std::string(row.filled == row.written ? ">" : " ") +
                                  "<?xpacket end='w'?>"));
    EXPECT_EQ(std::ranges::count(written, '\n'), row.line_feeds);
    // The trailer has 19 characters, so the padding starts at filled - 19, and its first line feed
    // follows 100 spaces. With 101 bytes of padding there is none yet, with 102 there is one, and
    // 2060 bytes hold 20.
    EXPECT_EQ(written.find('\n'), row.line_feeds ? row.filled - 19 + 100 : Blob::npos);
    EXPECT_EQ(Xmp(written).UnpaddedSize(), row.filled);
  }
}

TEST(XmpPacket, ANewPacketKeepsTheLengthItWasGiven) {
  const Xmp xmp;
  // A new packet has no place in a file, so it cannot be written in place.
  EXPECT_EQ(xmp.Hosted()->WriteInPlace(MemoryStream().Get()), ParseResultNotOpened);
  Must(xmp.Hosted()->SetMinimumLength(8192));
  Must(xmp.Set("/dc:format", Text("a")));
  EXPECT_EQ(xmp.Written().size(), 8192u);
  Must(xmp.Hosted()->SetMinimumLength(0));
  EXPECT_EQ(xmp.Written().size(), xmp.UnpaddedSize());
  // Even an empty new packet is written in a form that can be opened again.
  EXPECT_EQ(Xmp(Xmp().Written()).Exists("/"), "true");
}

TEST(XmpPacket, WritesInPlaceOnlyWhatFitsItsPlace) {
  const Blob packet = RichXmpPacket(2000);
  // The text on both sides stands for the rest of the file, and the stream counts its writes.
  FaultyStream file("head" + packet + "pixels");
  const Xmp xmp;
  SetXmpPaddingUnit(xmp.Parser());
  Must(file.SetPosition(4));
  Must(xmp.Hosted()->Init(&file, kBigEndian, 1, Narrow<u32>(packet.size())));
  Must(xmp.Hosted()->WriteInPlace(&file));
  // Without an edit there is nothing to write, not even the same bytes.
  EXPECT_EQ(file.writes, 0u);

  Must(xmp.Set("/dc:format", Text("image/png")));
  Must(xmp.Hosted()->WriteInPlace(&file));
  EXPECT_EQ(file.content, "head" + xmp.Written() + "pixels");

  // The growth outlasts the text that caused it: although "short" would fit again, the packet
  // stays "resized" until it is written to a new place.
  Must(xmp.Set("/dc:format", Text(std::string(5000, 'x'))));
  Must(xmp.Set("/dc:format", Text("short")));
  EXPECT_EQ(xmp.Flags(), "modified resized");
  EXPECT_EQ(xmp.Hosted()->WriteInPlace(&file), ParseResultNotOpened);

  const auto rebuilt = MemoryStream("longer head");
  Must(rebuilt->Seek(0, kSeekEnd));
  u32 offset = 0;
  Must(xmp.Hosted()->WriteAt(rebuilt.Get(), 1, &offset));
  Must(xmp.Hosted()->Rebase(rebuilt.Get(), 1));
  // "longer head" has 11 characters, and the offset is counted from the base of 1, which leaves
  // 10.
  EXPECT_EQ(offset, 10u);
  EXPECT_EQ(xmp.Flags(), "");
  Must(xmp.Set("/dc:format", Text("again")));
  // The packet now has the place it was given in the rebuilt stream, so a small edit fits again.
  EXPECT_EQ(xmp.Flags(), "modified");
  Must(xmp.Hosted()->WriteInPlace(rebuilt.Get()));
  EXPECT_EQ(ContentOf(*rebuilt), "longer head" + xmp.Written());
}

TEST(XmpInFiles, ObjectsTravelBetweenHostsAndAnotherProgramReadsThem) {
  constexpr std::uint16_t kXmpTag = 700;
  const Document file(BuildTiff({GrayImage().Data(kXmpTag, RichXmpPacket(), kByteField)}));
  const Blob pixels = RunTool("convert tiff:in gray:-", file.Content());
  const std::string history = std::string("/ifd/xmp") + kHistory;
  const std::string in_trailer = "/optionaldata/optionalxmp/<xmpstruct>t:Event";
  // The event goes from the packet of the directory into another one, which does not exist yet.
  Must(file.Set(in_trailer, file.GetValue(Item(history, 1))));
  // Growing and shrinking again before the save makes the host rebuild the file with room in the
  // packet.
  Must(file.Set("/ifd/xmp/xmp:Label", Text(std::string(5000, 'x'))));
  Must(file.Set("/ifd/xmp/xmp:Label", Text("short")));

  const Document again = file.SavedAndReopened();
  Must(again.Set(Item(history, 3), again.GetValue(in_trailer)));
  Must(again.Save());
  // The third event fits into the padding, so the file keeps its size.
  EXPECT_EQ(again.Content().size(), file.Content().size());
  EXPECT_EQ(RunTool("convert tiff:in gray:-", again.Content()), pixels);
  EXPECT_EQ(RunTool("exempi -R -g 'xmpMM:History[3]/stEvt:when' in", again.Content()), "2020\n");
}

/// The packet of a file, up to its padding.
Blob PacketIn(const Blob& file) {
  const std::size_t start = file.find("<?xpacket begin");
  // Searches backwards from the character in front of the trailer, so the blanks and line feeds of
  // the padding are left out.
  const std::size_t end = file.find_last_not_of(" \n", file.find("<?xpacket end", start) - 1) + 1;
  return file.substr(start, end - start);
}

TEST(XmpInFiles, SavesFromNewOpensKeepWhatNobodyEdited) {
  // The toolkit would repair each of these, and a prefix that it knows is bound to the wrapper's
  // namespace.
  Blob repaired = XmpPacketOf(
      "<xmpMM:DerivedFrom>.</xmpMM:DerivedFrom><exif:GPSTimeStamp>14:58:24Z</exif:GPSTimeStamp>"
      "<exif:DateTimeOriginal>2002-07-13T10:00:00</exif:DateTimeOriginal>"
      "<dc:rights><rdf:Alt><rdf:li>Mine</rdf:li></rdf:Alt></dc:rights><dc:creator>Ann</dc:creator>",
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' exif:ExposureTime='1/8'", 600);
  repaired.replace(repaired.find("rdf:about=''"), 12, "rdf:about='uuid:1234'");
  const Blob camera =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
      "<xmp:xmpmeta xmlns:xmp='adobe:ns:meta/'>\n"
      " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
      "  <rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>\n"
      "   <tiff:Make>Zelno</tiff:Make>\n"
      "  </rdf:Description>\n </rdf:RDF>\n</xmp:xmpmeta>\n" +
      Blob(300, ' ') + "<?xpacket end='w'?>";
  constexpr char kLabel[] = "/$(XMP)/xmp:Label";
  const auto in_jpeg = [](const Blob& packet) { return SmallJpeg(XmpSegment(packet)); };
  const auto in_tiff = [](const Blob& packet) {
    return BuildTiff({GrayImage().Data(700, packet, kByteField)});
  };
  // Lambdas without captures convert to function pointers, which gives both hosts one type for the
  // table.
  const std::pair<Blob (*)(const Blob&), const Blob*> cases[] = {
      {in_jpeg, &repaired}, {in_jpeg, &camera}, {in_tiff, &repaired}, {in_tiff, &camera}};
  for (const auto& [host, packet] : cases) {
    SCOPED_TRACE(std::string(host == +in_jpeg ? "JPEG, " : "TIFF, ") +
                 (packet == &camera ? "camera" : "repaired"));
    Blob file = host(*packet);
    const std::size_t size = file.size();
    // Odd rounds set the label and even ones remove it. Every round opens the bytes of the one
    // before, so damage too small to notice in one save would add up.
    for (int save = 1; save <= 20; ++save) {
      const Document open(file);
      if (save % 2 == 1) {
        Must(open.Set(kLabel, Text("Red")));
        EXPECT_EQ(open.Get(kLabel), "Text Red");
      } else {
        Must(open.Remove(kLabel));
      }
      Must(open.Save());
      file = open.Content();
      // Each label has to fit into the padding, and its removal must give the room back.
      EXPECT_EQ(file.size(), size);
      const Document again(file);
      if (save % 2 == 1) {
        EXPECT_EQ(again.Get(kLabel), "Text Red");
        EXPECT_EQ(RunTool("exempi -R -g xmp:Label in", file), "Red\n");
        EXPECT_THAT(PacketIn(file), HasSubstr(">Red</xmp:Label>"));
      } else {
        EXPECT_EQ(again.Get(kLabel), "ParseResultNotFound");
        // After a removal the packet has to equal the original byte for byte, apart from its
        // padding.
        EXPECT_EQ(PacketIn(file), PacketIn(*packet));
      }
    }
  }
  const Document last(SmallJpeg(XmpSegment(repaired)));
  Must(last.Set("/$(XMP)/xmpMM:DocumentID", Text("xmp.did:1")));
  Must(last.Save());
  const Document read(last.Content());
  // The identifier in rdf:about must not surface as an xmpMM:InstanceID that the packet never had.
  for (const auto& [path, expected] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/$(XMP)/xmpMM:InstanceID", "ParseResultNotFound"},
           {"/$(XMP)/exif:ExposureTime", "Text 1/8"},
           {"/$(XMP)/xmpMM:DocumentID", "Text xmp.did:1"}}) {
    EXPECT_EQ(read.Get(path), expected) << path;
  }
  const Blob text = PacketIn(last.Content());
  for (const char* kept :
       {"rdf:about='uuid:1234'", "<xmpMM:DerivedFrom>.</xmpMM:DerivedFrom>",
        "<rdf:li>Mine</rdf:li>", "<dc:creator>Ann</dc:creator>", "<exif:GPSTimeStamp>14:58:24Z<"}) {
    EXPECT_THAT(text, HasSubstr(kept));
  }
}

TEST(ExtendedXmp, MovesNoMoreThanItMustAndMergesBackWhole) {
  const Xmp whole(RichXmpPacket());
  // The note property is set beforehand, so that the whole packet and the rejoined one both have
  // it.
  Must(whole.Set("/xmpNote:HasExtendedXMP", Text("id")));
  u32 previous_size = 0;
  // Runs from a limit that nothing can meet to one above the size of the packet, where nothing has
  // to move.
  for (u32 limit = 0; limit <= whole.UnpaddedSize() + 50; limit += 50) {
    SCOPED_TRACE(limit);
    const Xmp standard(whole.Written(), kXmpPaddingUnit);
    const Xmp extended;
    Must(standard.Private()->MoveToExtended(extended.Private().Get(), limit));
    const u32 size = standard.UnpaddedSize();
    // The limit may be missed only when there is nothing left to move but the note itself.
    EXPECT_TRUE(size < limit || standard.Names("/") == "xmpNote:HasExtendedXMP");
    // The exchange stores this size and returns the last one, so a larger limit may never leave a
    // smaller standard packet.
    EXPECT_GE(size, std::exchange(previous_size, size));
    // Although a padding unit is set, a packet that was split is written without padding.
    EXPECT_EQ(standard.Written().size(), size);
    EXPECT_THAT(extended.Exported(), Not(HasSubstr("HasExtendedXMP")));

    const Xmp joined(standard.Written());
    Must(joined.Private()->MergeExtended(Xmp(extended.Exported()).Private().Get()));
    Must(joined.Private()->ForgetChanges());
    // Merging back is no edit of the user's, and ForgetChanges has to clear its flags.
    EXPECT_EQ(joined.Flags(), "");
    // The order of the properties may have changed.
    EXPECT_TRUE(std::ranges::is_permutation(Xmp(joined.Written()).Exported(), whole.Exported()));
  }
  EXPECT_EQ(previous_size, whole.UnpaddedSize());
}

}  // namespace
}  // namespace cux::test
