// Listing and reading ten times the children must take about ten times as long.

#include <span>
#include <stdexcept>

#include "client.h"
#include "comparison.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

namespace cux::bench {
namespace {

using namespace test;

// Both counts keep the numbers derived from them within 16 bits: the last tag of `TiffEntries` is
// 0xD000 + 1999, or 0xD7CF.
constexpr std::uint16_t kFew = 200;
constexpr std::uint16_t kMany = 10 * kFew;

// Joins what `part` returns for 0 to `count` - 1, so a part can number itself or ignore the index.
template <class Part>
Blob Repeated(std::uint16_t count, Part part) {
  Blob parts;
  for (std::uint16_t i = 0; i < count; ++i) parts += part(i);
  return parts;
}

Blob TiffEntries(std::uint16_t count) {
  Ifd ifd = GrayImage();
  for (std::uint16_t i = 0; i < count; ++i) ifd.Ascii(0xD000 + i, "some text");
  return BuildTiff({ifd});
}

Blob TiffPages(std::uint16_t count) { return BuildTiff(std::vector(count, GrayImage())); }

Blob JpegSegments(std::uint16_t count) {
  return SmallJpeg(Repeated(count, [](int) { return Segment(0xFFFE, "a comment"); }));
}

Blob IptcDatasets(std::uint16_t count) {
  // Each dataset is the marker 1C, record 2, dataset 25 (hex 19) and a length of 7, which must
  // match the text that follows.
  const Blob keywords = Repeated(count, [](int) { return Hex("1C 02 19 0007") + "keyword"; });
  return BuildTiff({GrayImage().Data(0x83BB, keywords)});
}

Blob XmpItems(std::uint16_t count) {
  // All items share one bag in one packet, so the list grows and not the number of packets.
  const Blob items = Repeated(count, [](int) { return "<rdf:li>keyword</rdf:li>"; });
  const Blob packet = XmpPacketOf("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>");
  return BuildTiff({GrayImage().Data(700, packet, kByteField)});
}

Blob MovieBoxes(std::uint16_t count) {
  const Blob boxes = Repeated(count, [](int) { return Box("test", "data"); });
  return BuildMovie(MovieBrand::Mov, MakerUserData(Box("ZLOP", boxes)));
}

Blob MovieItems(std::uint16_t count) {
  std::vector<Blob> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.push_back("key" + std::to_string(i));
  // Items refer to keys by an index that starts at 1, so item 1 belongs to "key0".
  const Blob items = Repeated(count, [](int i) { return ItemBox(i + 1, DataBox(1, "text")); });
  return BuildMovie(MovieBrand::Mov,
                    MakerUserData({}) + MetaBox(KeysBox(keys) + Box("ilst", items)));
}

Blob Zr3Boxes(std::uint16_t count) {
  const Blob boxes = Repeated(count, [](int i) { return Box("ZLOK", Be32(i)); });
  return Zr3FileType() + Box("moov", Zr3MetadataBox(boxes));
}

Blob Zr3Samples(std::uint16_t count) {
  // One sample to a chunk, from the first chunk on, so there must be as many chunk offsets as
  // samples. All offsets are 0, so every sample is the first four bytes of the file and no media
  // data is needed.
  const Blob tables = SampleToChunkBox({{1, 1}}) + SampleSizeBox(std::vector(count, 4U)) +
                      ChunkOffsetBox(std::vector<std::uint64_t>(count, 0));
  return Zr3FileType() + Box("moov", Zr3Track("vide", tables));
}

Blob ZrwRecords(std::uint16_t count) {
  std::vector<HeapRecord> records(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    // Every record gets an identifier of its own, from 0x1000 up.
    records[i] = {static_cast<std::uint16_t>(0x1000 + i), "abcd"};
  }
  return BuildZrw(BuildHeap(records));
}

/// Lists the block at `path` and all below it, and reads the leaves. Counts their elements.
std::size_t Walk(CuxRootBlockParse_i& root, const std::u16string& path, CuxVariant_i& value) {
  const Value names = EmptyValue();
  const char16_t* only = nullptr;
  // A lone name comes as plain text and several as an array. Starting with `only` as an array of
  // one lets the loop below treat both alike.
  const char16_t* const* children = &only;
  std::uint32_t count = 1;
  // The root has the empty path, which is listed as "/" but stays empty for joining, so that a
  // child's path becomes "/ifd" and not "//ifd".
  if (Failed(root.GetChildNames(path.empty() ? u"/" : path.c_str(), names.Get())) ||
      (Failed(names->GetText(&only)) && Failed(names->GetTextArray(&children, &count)))) {
    // Without names the path is taken for a leaf. `count` now receives the number of elements in
    // its value, so an array of 2000 counts as 2000, and a value that can't be read counts as 0.
    return Succeeded(root.GetValue(path.c_str(), &value)) && Succeeded(value.GetCount(&count))
               ? count
               : 0;
  }
  std::size_t elements = 0;
  for (const char16_t* child : std::span(children, count)) {
    // All levels share `value`, which works because a leaf is done with it before the next one is
    // read; the names are kept per level.
    elements += Walk(root, path + u'/' + child, value);
  }
  return elements;
}

void TenTimes(benchmark::State& state, Blob (*build)(std::uint16_t count), const char16_t* path) {
  const TempFolder folder;
  const Client client;
  const auto walker = [&](std::uint16_t count) {
    // The file is built and written here, once, before anything is timed. `count` is copied
    // because the returned function outlives this call.
    return [&, count, file = folder.Add(std::to_string(count), build(count)).u16string()] {
      // A minimum and not an exact number, since the walk may also meet elements other than the
      // repeated ones.
      if (Walk(*client.Open(file, kOpenRead), path, *client.value) < count) {
        throw std::runtime_error("not all children could be read");
      }
    };
  };
  // Opening the file is part of each run. A ratio near 10 means linear cost; quadratic cost would
  // tend towards 100.
  Compare(state, {.job = walker(kMany), .baseline = walker(kFew)});
}

// The path says where the walk starts, which keeps unrelated blocks out of the timing; an empty
// one walks the whole file.
BENCHMARK_CAPTURE(TenTimes, TiffEntries, TiffEntries, u"/ifd");
BENCHMARK_CAPTURE(TenTimes, TiffPages, TiffPages, u"");
BENCHMARK_CAPTURE(TenTimes, JpegSegments, JpegSegments, u"");
BENCHMARK_CAPTURE(TenTimes, IptcDatasets, IptcDatasets, u"/ifd/iptc");
BENCHMARK_CAPTURE(TenTimes, XmpItems, XmpItems, u"/ifd/xmp");
BENCHMARK_CAPTURE(TenTimes, MovieBoxes, MovieBoxes, u"/moov/udta/ZLOP");
BENCHMARK_CAPTURE(TenTimes, MovieItems, MovieItems, u"/moov/meta");
BENCHMARK_CAPTURE(TenTimes, Zr3Boxes, Zr3Boxes, u"/moov");
BENCHMARK_CAPTURE(TenTimes, Zr3Samples, Zr3Samples, u"/moov/trak");
BENCHMARK_CAPTURE(TenTimes, ZrwRecords, ZrwRecords, u"/ImageProp");

}  // namespace
}  // namespace cux::bench
