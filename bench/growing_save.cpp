// A growing JPEG save over the file: the new file that takes the old one's name, against the
// rewrite where the file lies that a second link to it calls for. Both are timed on the wall clock,
// since most of a save that brings a new file to the disk is waiting for it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "camera_jpeg.h"
#include "client.h"
#include "support/files.h"

namespace cux::bench {
namespace {

using namespace test;

constexpr char16_t kArtist[] = u"/$(IFD)/{ushort=0x013B}";

/// The bytes that this process has handed to the system's writes so far.
double BytesWritten() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    double value = 0;
    io >> value;
    if (key == "wchar:") return value;
  }
  return 0;
}

void GrowingSave(benchmark::State& state, bool linked_elsewhere) {
  const Blob original = CameraJpeg(state.range(0) * 1000);
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("picture.jpg", original);
  if (linked_elsewhere) std::filesystem::create_hard_link(path, folder / "other.jpg");
  const std::u16string name = path.u16string();
  const Client client;
  const Value artist = Text(Blob(200, 'x'));
  double written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Through the file's own inode, which keeps its links.
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(original.data(), std::ssize(original));
    std::filesystem::resize_file(path, original.size());
    const double before = BytesWritten();
    state.ResumeTiming();
    client.Edit(name, kArtist, artist);
    written += BytesWritten() - before;
  }
  state.counters["written_bytes"] = written / static_cast<double>(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("KB")->Arg(150)->Arg(5000)->Arg(100000)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(GrowingSave, Replaced, false)->Apply(Sizes);
BENCHMARK_CAPTURE(GrowingSave, InPlace, true)->Apply(Sizes);

}  // namespace
}  // namespace cux::bench
