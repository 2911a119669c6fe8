/*
 * Draws random XML packets for the fuzzer and supplies fixed seeds. RandomPacket hands its random
 * engine to a Generator, whose methods call each other to nest properties, arrays and structures
 * down to a depth limit; XmpPacketOf then takes the finished text. One engine serves every draw,
 * so adding or reordering draws changes what a given seed yields.
 */
#include "harness/xmp_packets.h"

#include <span>

#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::fuzz {
namespace {

constexpr std::uint16_t kXmpTag = 0x02BC;
constexpr int kMaxDepth = 4;

// HasSpecialXmp recognises a packet by the xmlns:xmpDM in this text, so that declaration must
// stay.
constexpr std::string_view kSpecialNamespaces =
    "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
    "xmlns:xmpDM='http://ns.adobe.com/xmp/1.0/DynamicMedia/' "
    "xmlns:xmpRights='http://ns.adobe.com/xap/1.0/rights/' "
    "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'";

// clang-format off
constexpr std::string_view kPlainNames[] = {"t:A", "t:B", "t:C", "t:D", "t:E", "t:F"};

/// Aliases with what they stand for, and the properties that the toolkit repairs as it parses.
constexpr std::string_view kSpecialNames[] = {
    "t:A", "t:B", "dc:title", "xmp:Title", "photoshop:Title", "dc:creator", "xmp:Author",
    "tiff:Artist", "dc:rights", "tiff:Copyright", "xmpDM:copyright", "dc:subject",
    "photoshop:Keywords", "dc:format", "xmp:Format", "exif:UserComment", "xmpRights:UsageTerms",
    "exif:GPSTimeStamp", "exif:DateTimeOriginal", "xmpMM:InstanceID", "rdf:value", "rdf:type",
    "xml:lang"};

// These go unescaped into element content and into values in single quotes, so an entry must not
// hold a bare <, & or '.
constexpr std::string_view kTexts[] = {
    "", "a", "b", " ", "x-default", "de", "&lt;&quot;&#10;", "2020-01-02T03:04:05", "0000-00-00T01:02"};
// clang-format on

constexpr std::string_view kArrays[] = {"rdf:Alt", "rdf:Bag", "rdf:Seq"};
constexpr std::string_view kLanguages[] = {"x-default", "x-default", "de-DE", "en", ""};

using Names = std::span<const std::string_view>;

class Generator {
 public:
  Generator(std::mt19937& random, Names names) : random_(random), names_(names) {}

  std::string Properties(int depth) {
    std::string elements;
    for (auto left = random_() % 4; left > 0; --left) elements += Element(Among(names_), depth);
    return elements;
  }

  std::string Attribute() {
    return random_() % 6 == 0 ? ' ' + Among(names_) + "='" + Among(kTexts) + '\'' : "";
  }

 private:
  template <class Words>
  std::string Among(const Words& words) {
    return std::string(words[random_() % std::size(words)]);
  }

  static std::string Tagged(const std::string& name, const std::string& attributes,
                            const std::string& content) {
    return '<' + name + attributes + '>' + content + "</" + name + '>';
  }

  std::string Element(const std::string& name, int depth) {
    const bool has_language = random_() % (name == "rdf:li" ? 2 : 8) == 0;
    const std::string language = has_language ? " xml:lang='" + Among(kLanguages) + '\'' : "";
    // At depth 4 the choice is fixed to 0, plain text, which ends the recursion. Above that, three
    // outcomes in eight give an array, one each a resource, a description and an element with
    // attributes only, and 0 and 7 give text.
    switch (depth < kMaxDepth ? random_() % 8 : 0) {
      case 1:
      case 2:
      case 3:
        return Tagged(name, language, Tagged(Among(kArrays), "", Items(depth + 1)));
      case 4:
        return Tagged(name, language + " rdf:parseType='Resource'", Properties(depth + 1));
      case 5:
        return Tagged(name, language, Description(depth + 1));
      case 6:
        // The language is left out because Attribute may itself pick xml:lang, and a repeated
        // attribute would make the XML ill-formed.
        return Tagged(name, Attribute().append(random_() % 2 ? " rdf:resource='a'" : ""), "");
      default:
        return Tagged(name, language, Among(kTexts));
    }
  }

  std::string Description(int depth) {
    // Drawn ahead of the call, because the order in which a call's arguments are evaluated is
    // unspecified.
    const std::string attribute = Attribute();
    return Tagged("rdf:Description", attribute, Properties(depth));
  }

  // Adds a second level to the one that Element added, so arrays use up depth twice as fast: a
  // property at 0 has items at 2, and their items at 4 can only be text.
  std::string Items(int depth) {
    std::string items;
    for (auto left = random_() % 4; left > 0; --left) items += Element("rdf:li", depth + 1);
    return items;
  }

  std::mt19937& random_;
  Names names_;
};

}  // namespace

std::string RandomPacket(std::mt19937& random) {
  if (random() % 2 == 0) return test::XmpPacketOf(Generator(random, kPlainNames).Properties(0));
  Generator generator(random, kSpecialNames);
  const std::string attributes = std::string(kSpecialNamespaces) + generator.Attribute();
  return test::XmpPacketOf(generator.Properties(0), attributes);
}

bool HasSpecialXmp(std::string_view file) { return file.find("xmlns:xmpDM") != file.npos; }

std::vector<std::string> XmpSeeds() {
  const std::string small = test::XmpPacketOf("<xmp:Rating>3</xmp:Rating>");
  std::string wide;
  // A zero behind each byte turns ASCII into little-endian UTF-16. The braces append both
  // characters; a C string would end at the zero.
  for (const char c : small) wide += {c, '\0'};
  return {test::RichXmpPacket(200), small, wide};
}

std::string FileAround(std::string_view packet) {
  return test::BuildTiff({test::Ifd().Data(kXmpTag, packet, test::kByteField)});
}

}  // namespace cux::fuzz
