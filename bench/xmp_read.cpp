// Reading one XMP property, against the XMP Toolkit's own parse of the same packet: all that the
// library adds to the toolkit's work, from the open of the file to the value.

#include <exempi/xmp.h>

#include <stdexcept>
#include <string>

#include "client.h"
#include "comparison.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"

namespace cux::bench {
namespace {

using namespace test;

constexpr char16_t kRating[] = u"/ifd/xmp/xmp:Rating";
/// What the toolkit writes behind a packet unless told otherwise.
constexpr std::size_t kPadding = 2048;
/// Below this a packet has no padding.
constexpr std::size_t kPaddedFrom = 4000;
/// As many as a raw converter writes.
constexpr std::size_t kSettings = 150;
constexpr int kSmallPacketBatch = 10;

/// A packet as an editor writes it, of about `size` bytes: its settings as attributes, dates,
/// tools, a title and keywords, and a history of edits as long as fills it.
Blob ManyProperties(std::size_t size) {
  const std::size_t padding = size < kPaddedFrom ? 0 : kPadding;
  Blob attributes;
  for (std::size_t n = 1; n <= kSettings && attributes.size() < size / 4; ++n) {
    attributes += " t:Setting" + std::to_string(n) + "='+" + std::to_string(n) + ".25'";
  }
  Blob elements =
      "\n<xmp:Rating>3</xmp:Rating>"
      "\n<xmp:CreateDate>2024-05-06T07:08:09+02:00</xmp:CreateDate>"
      "\n<xmp:CreatorTool>Photo Editor 7.1 (Linux)</xmp:CreatorTool>"
      "\n<dc:format>image/jpeg</dc:format>"
      "\n<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour at dawn</rdf:li></rdf:Alt>"
      "</dc:title>";
  const std::size_t frame = XmpPacketOf(elements, attributes, padding).size();
  Blob keywords;
  Blob history;
  for (int n = 1; frame + keywords.size() + history.size() < size; ++n) {
    const std::string number = std::to_string(n);
    keywords += "<rdf:li>keyword " + number + "</rdf:li>";
    history += "\n<rdf:li stEvt:action='saved' stEvt:when='2024-05-06T08:" + number +
               "+02:00' stEvt:instanceID='xmp.iid:4c5a" + number +
               "' stEvt:softwareAgent='Photo Editor 7.1'/>";
  }
  elements += "\n<dc:subject><rdf:Bag>" + keywords + "</rdf:Bag></dc:subject>";
  elements += "\n<xmpMM:History><rdf:Seq>" + history + "\n</rdf:Seq></xmpMM:History>\n";
  return XmpPacketOf(elements, attributes, padding);
}

/// A packet that holds, beside xmp:Rating, a description of `size` bytes.
Blob OneLargeValue(std::size_t size) {
  constexpr std::string_view kSentence = "Boats leave the harbour at dawn, one by one. ";
  Blob text;
  text.reserve(size + kSentence.size());
  while (text.size() < size) text += kSentence;
  return XmpPacketOf(
      "<xmp:Rating>3</xmp:Rating><dc:description><rdf:Alt><rdf:li "
      "xml:lang='x-default'>" +
          text + "</rdf:li></rdf:Alt></dc:description>",
      {}, kPadding);
}

/// The toolkit's part of the read: a data model made from the packet, and freed.
class ToolkitParse {
 public:
  explicit ToolkitParse(Blob packet) : packet_(std::move(packet)) {
    if (!xmp_init()) throw std::runtime_error("the toolkit did not start");
  }
  ToolkitParse(const ToolkitParse&) = delete;
  ToolkitParse& operator=(const ToolkitParse&) = delete;
  ~ToolkitParse() { xmp_terminate(); }

  void operator()() const {
    const XmpPtr model = xmp_new_empty();
    const bool parsed = xmp_parse(model, packet_.data(), packet_.size());
    xmp_free(model);
    if (!parsed) throw std::runtime_error("the toolkit did not parse the packet");
  }

 private:
  Blob packet_;
};

/// Opens a TIFF in memory that holds the packet, reads xmp:Rating, and releases the file.
void ReadXmpProperty(benchmark::State& state, const Blob& packet) {
  const Client client;
  const Ref<CuxMemoryStream_i> file =
      MemoryStream(BuildTiff({GrayImage().Data(700, packet, kByteField)}));
  const ToolkitParse parse(packet);
  const auto job = [&] {
    Root root;
    Must(client.factory->ParseStream(file.Get(), root.Put()));
    Must(root->GetValue(kRating, client.value.Get()));
  };
  const int batch = packet.size() < 100'000 ? kSmallPacketBatch : 1;
  Compare(state, {.job = job, .baseline = [&] { parse(); }, .batch = batch});
  state.counters["packet_bytes"] = static_cast<double>(packet.size());
}

void ReadXmpOfManyProperties(benchmark::State& state) {
  ReadXmpProperty(state, ManyProperties(state.range(0) * 1000));
}

void ReadXmpBesideOneLargeValue(benchmark::State& state) {
  ReadXmpProperty(state, OneLargeValue(state.range(0) * 1000));
}

BENCHMARK(ReadXmpOfManyProperties)->ArgName("KB")->Arg(1)->Arg(6)->Arg(29)->Arg(1000);
BENCHMARK(ReadXmpBesideOneLargeValue)->ArgName("KB")->Arg(1000);

}  // namespace
}  // namespace cux::bench
