// What programs do to a JPEG all day, beside the system calls that no program can do without.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <span>
#include <stdexcept>

#include "camera_jpeg.h"
#include "client.h"
#include "comparison.h"
#include "support/files.h"

namespace cux::bench {
namespace {

using namespace test;

constexpr char16_t kMake[] = u"/$(IFD)/{ushort=0x010F}";
constexpr char16_t kOrientation[] = u"/$(IFD)/{ushort=0x0112}";
constexpr char16_t kArtist[] = u"/$(IFD)/{ushort=0x013B}";
constexpr std::size_t kGrowth = 200;
constexpr int kShortJobBatch = 100;

using Page = std::array<char, 4096>;

/// A file, with one system call to each operation.
class BareFile {
 public:
  BareFile(const std::filesystem::path& path, int flags)
      : descriptor_(::open(path.c_str(), flags)) {}
  BareFile(const BareFile&) = delete;
  BareFile& operator=(const BareFile&) = delete;
  ~BareFile() { ::close(descriptor_); }

  void Read(std::span<char> buffer) const {
    Expect(::pread(descriptor_, buffer.data(), buffer.size(), 0) == std::ssize(buffer));
  }
  void Write(std::span<const char> bytes) const {
    Expect(::pwrite(descriptor_, bytes.data(), bytes.size(), 0) == std::ssize(bytes));
  }
  void Cut(off_t size) const { Expect(::ftruncate(descriptor_, size) == 0); }

 private:
  static void Expect(bool succeeded) {
    if (!succeeded) throw std::runtime_error("a system call failed");
  }

  int descriptor_;
};

/// A camera's picture on disk, of as many KB as the benchmark's argument says.
struct Picture {
  explicit Picture(const benchmark::State& state) : bytes(CameraJpeg(state.range(0) * 1000)) {}

  void Restore() const {
    const BareFile file(path, O_RDWR);
    file.Write(bytes);
    file.Cut(std::ssize(bytes));
  }

  Blob bytes;
  TempFolder folder;
  std::filesystem::path path = folder.Add("picture.jpg", bytes);
  std::u16string name = path.u16string();
};

void ReadMake(benchmark::State& state) {
  const Picture picture(state);
  const Client client;
  Page head;
  Compare(state, {.job = [&] { client.Read(picture.name, kMake); },
                  .baseline = [&] { BareFile(picture.path, O_RDONLY).Read(head); },
                  .batch = kShortJobBatch});
}

void SameSizeEdit(benchmark::State& state) {
  const Picture picture(state);
  const Client client;
  // Setting what the file has already would write nothing.
  Value next = Short(6);
  Value after_next = Short(1);
  const auto job = [&] {
    client.Edit(picture.name, kOrientation, next);
    std::swap(next, after_next);
  };
  const auto baseline = [&] {
    const BareFile file(picture.path, O_RDWR);
    Page head;
    file.Read(head);
    file.Write(std::span(head).first(2));
  };
  Compare(state, {.job = job, .baseline = baseline, .batch = kShortJobBatch});
}

void GrowingEdit(benchmark::State& state) {
  const Picture picture(state);
  const Client client;
  const Value artist = Text(Blob(kGrowth, 'x'));
  Blob buffer = picture.bytes + Zeros(kGrowth);
  const auto baseline = [&] {
    const BareFile file(picture.path, O_RDWR);
    file.Read(std::span(buffer).first(picture.bytes.size()));
    file.Write(buffer);
  };
  Compare(state, {.job = [&] { client.Edit(picture.name, kArtist, artist); },
                  .baseline = baseline,
                  .prepare = [&] { picture.Restore(); }});
}

/// Each thread reads its own picture, as a program that handles many files at once does; the
/// library should scale with threads as the bare calls do (`items_per_second`).
void ThreadsReadMake(benchmark::State& state) {
  const Picture picture(state);
  const Client client;
  for (auto _ : state) client.Read(picture.name, kMake);
  state.SetItemsProcessed(state.iterations());
}

void ThreadsBareRead(benchmark::State& state) {
  const Picture picture(state);
  Page head;
  for (auto _ : state) BareFile(picture.path, O_RDONLY).Read(head);
  state.SetItemsProcessed(state.iterations());
}

void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("KB")->Arg(150)->UseRealTime()->Threads(1)->Threads(8)->Threads(15);
}

void PictureSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("KB")->Arg(150)->Arg(1000)->Arg(5000);
}

BENCHMARK(ReadMake)->Apply(PictureSizes);
BENCHMARK(SameSizeEdit)->Apply(PictureSizes);
BENCHMARK(GrowingEdit)->Apply(PictureSizes);
BENCHMARK(ThreadsReadMake)->Apply(ThreadCounts);
BENCHMARK(ThreadsBareRead)->Apply(ThreadCounts);

}  // namespace
}  // namespace cux::bench
