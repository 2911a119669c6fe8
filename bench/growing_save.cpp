// A growing JPEG save over the file: the new file that takes the old one's name, against the
// rewrite where the file lies that a second link to it calls for, and against the least that any
// program does to replace a file so that a crash leaves the old one or the new. All are timed on
// the wall clock, since most of a save that brings a new file to the disk is waiting for it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "camera_jpeg.h"
#include "client.h"
#include "comparison.h"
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

void Expect(bool succeeded) {
  if (!succeeded) throw std::runtime_error("a system call failed");
}

/// Reads the file, writes `grown` into a new file beside it and brings that to the disk, renames it
/// over the file, and brings the folder to the disk.
void BareCrashSafeReplace(const std::filesystem::path& path, Blob& stored, const Blob& grown) {
  const int source = ::open(path.c_str(), O_RDONLY);
  Expect(source >= 0 && ::pread(source, stored.data(), stored.size(), 0) == std::ssize(stored));
  ::close(source);

  const std::filesystem::path successor = path.string() + ".new";
  const int file = ::open(successor.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  Expect(file >= 0 && ::write(file, grown.data(), grown.size()) == std::ssize(grown));
  Expect(::fsync(file) == 0 && ::close(file) == 0);
  Expect(::rename(successor.c_str(), path.c_str()) == 0);

  const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  Expect(folder >= 0 && ::fsync(folder) == 0);
  ::close(folder);
}

/// The save of a longer Artist, and a bare crash-safe replace of the file by one as much longer,
/// in turns.
void GrowingSaveAgainstReplace(benchmark::State& state) {
  const Blob original = CameraJpeg(state.range(0) * 1000);
  const TempFolder folder;
  const std::filesystem::path path = folder.Add("picture.jpg", original);
  const std::u16string name = path.u16string();
  const Client client;
  const Value artist = Text(Blob(200, 'x'));
  Blob stored(original.size(), '\0');
  const Blob grown = original + Zeros(200);
  Compare(state, {.job = [&] { client.Edit(name, kArtist, artist); },
                  .baseline = [&] { BareCrashSafeReplace(path, stored, grown); },
                  .prepare = [&] { WriteFile(path, original); },
                  .clock = Clock::Wall});
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("KB")->Arg(150)->Arg(5000)->Arg(100000)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(GrowingSave, Replaced, false)->Apply(Sizes);
BENCHMARK_CAPTURE(GrowingSave, InPlace, true)->Apply(Sizes);
BENCHMARK(GrowingSaveAgainstReplace)
    ->ArgName("KB")
    ->Arg(150)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cux::bench
