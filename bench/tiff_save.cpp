// A TIFF saved again and again over the file, each time from a new open, as a photo manager saves
// it: a long artist and a short one in turn, so that every save moves IFD0 and its value. Timed on
// the wall clock, since such a save waits for the disk between its steps; the counter tells how
// large the file has become.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "client.h"
#include "support/files.h"
#include "support/tiff_builder.h"

namespace cux::bench {
namespace {

using namespace test;

constexpr char16_t kArtist[] = u"/ifd/{ushort=0x013B}";

/// A page of `size` bytes in strips of 8 KiB, and a small second page.
Blob TiffOf(std::size_t size) {
  std::vector<Blob> strips;
  for (std::size_t at = 0; at < size; at += 8192) {
    strips.push_back(
        Pattern(std::min<std::size_t>(8192, size - at), static_cast<std::uint32_t>(at)));
  }
  const auto rows = static_cast<std::int64_t>(size / 1024);
  Ifd page;
  page.Shorts(0x0100, {1024}).Shorts(0x0101, {rows}).Shorts(0x0102, {8}).Shorts(0x0106, {1});
  page.Shorts(0x0116, {8}).Strips(strips).Ascii(0x010F, "Maker");
  return BuildTiff({page, GrayImage(2)});
}

void TiffSaveFromNewOpen(benchmark::State& state) {
  const TempFolder folder;
  const std::filesystem::path path =
      folder.Add("picture.tif", TiffOf(static_cast<std::size_t>(state.range(0)) * 1000));
  const std::u16string name = path.u16string();
  const Client client;
  const Value texts[] = {Text(std::string(200, 'x')), Text("short")};
  std::size_t n = 0;
  for (auto _ : state) client.Edit(name, kArtist, texts[n++ % 2]);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

BENCHMARK(TiffSaveFromNewOpen)
    ->ArgName("KB")
    ->Arg(150)
    ->Arg(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cux::bench
