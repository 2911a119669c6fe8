// What programs do to a JPEG all day, beside the system calls that no program can do without.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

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
  /// A lock on `count` bytes from `start`, or a look for another's (F_OFD_GETLK).
  void Lock(int command, short type, off_t start, off_t count) const {
    struct flock range = {};
    range.l_type = type;
    range.l_start = start;
    range.l_len = count;
    Expect(::fcntl(descriptor_, command, &range) == 0);
  }
  void Status() const {
    struct stat status;
    Expect(::fstat(descriptor_, &status) == 0);
  }
  void SeekToEnd() const { Expect(::lseek(descriptor_, 0, SEEK_END) >= 0); }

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

/// The bare calls of a same-size edit: open, read the head, write two bytes of it back, close.
void BareEdit(const std::filesystem::path& path) {
  const BareFile file(path, O_RDWR);
  Page head;
  file.Read(head);
  file.Write(std::span(head).first(2));
}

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
  Compare(state,
          {.job = job, .baseline = [&] { BareEdit(picture.path); }, .batch = kShortJobBatch});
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

// The system calls that the library makes for the two short jobs, as strace shows them, and nothing
// else: how near the bare calls the library can come while it keeps its sharing contract.

/// Where the library's markers of sharing lie, and how many there are.
constexpr off_t kMarkers = off_t{1} << 62;
constexpr off_t kMarkerCount = 4;
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
/// How much of its head the library reads at once.
constexpr std::size_t kHeadRead = 24 << 10;

void ReadMakeCalls(benchmark::State& state) {
  const Picture picture(state);
  std::vector<char> head(kHeadRead);
  Page bare_head;
  const auto job = [&] {
    const BareFile file(picture.path, O_RDONLY | kOpenFlags);
    file.Lock(F_OFD_SETLK, F_RDLCK, kMarkers, kMarkerCount);
    file.Lock(F_OFD_GETLK, F_WRLCK, kMarkers, kMarkerCount);
    file.Read(std::span(head).first(std::min(head.size(), picture.bytes.size())));
    file.SeekToEnd();
  };
  Compare(state, {.job = job,
                  .baseline = [&] { BareFile(picture.path, O_RDONLY).Read(bare_head); },
                  .batch = kShortJobBatch});
}

void SameSizeEditCalls(benchmark::State& state) {
  const Picture picture(state);
  std::vector<char> head(kHeadRead);
  const auto job = [&] {
    const BareFile file(picture.path, O_RDWR | kOpenFlags);
    file.Lock(F_OFD_SETLK, F_WRLCK, kMarkers, kMarkerCount);
    file.Status();
    file.Read(std::span(head).first(std::min(head.size(), picture.bytes.size())));
    file.Status();
    file.Write(std::span(head).first(1));
    file.Status();
  };
  Compare(state,
          {.job = job, .baseline = [&] { BareEdit(picture.path); }, .batch = kShortJobBatch});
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
BENCHMARK(ReadMakeCalls)->ArgName("KB")->Arg(150);
BENCHMARK(SameSizeEditCalls)->ArgName("KB")->Arg(150);
BENCHMARK(ThreadsReadMake)->Apply(ThreadCounts);
BENCHMARK(ThreadsBareRead)->Apply(ThreadCounts);

}  // namespace
}  // namespace cux::bench
