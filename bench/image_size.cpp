// The size of a file's image or media data must cost neither time at opening nor memory at saving.

#include <malloc.h>

#include <string>

#include "client.h"
#include "comparison.h"
#include "large_files.h"
#include "support/files.h"

namespace cux::bench {
namespace {

using namespace test;

constexpr std::uint32_t kMiB = 1 << 20;
constexpr std::uint32_t kGiB = 1 << 30;

struct Format {
  const char* name;
  SparseFile (*build)(std::uint32_t size);
  /// A value that is there, and an edit that takes the most laborious save that the format has.
  const char16_t* read_path;
  const char16_t* edit_path;
  Value (*new_value)();
};

Value LongText() { return Text(Blob(100, 'x')); }
Value LongBytes() { return Bytes8(Pattern(100)); }
Value Resolution() { return Long(11800); }

constexpr char16_t kModel[] = u"/$(MODELNAME)";
constexpr char16_t kResolution[] = u"/$(BMPINFO)/xpixpermeter";

constexpr Format kFormats[] = {
    {"JPEG", LargeJpeg, kModel, kModel, LongText},
    {"TIFF", LargeTiff, kModel, kModel, LongText},
    {"TIFF-raw", LargeTiffRaw, kModel, kModel, LongText},
    {"ZR2", LargeZr2, kModel, kModel, LongText},
    {"ZR3", LargeZr3, kModel, kModel, LongText},
    {"ZRW", LargeZrw, kModel, u"/optionaldata/{uint=4}", LongBytes},
    {"MOV", LargeMov, kModel, kModel, LongText},
    {"MP4", LargeMp4, kModel, kModel, LongText},
    {"bitmap", LargeBitmap, kResolution, kResolution, Resolution},
};

/// Opens a file of 1 GiB and reads a value, against the same with 1 MiB.
void OpenLarge(benchmark::State& state, const Format& format) {
  const TempFolder folder;
  const std::u16string large = format.build(kGiB).WriteTo(folder / "large");
  const std::u16string small = format.build(kMiB).WriteTo(folder / "small");
  const Client client;
  Compare(state, {.job = [&] { client.Read(large, format.read_path); },
                  .baseline = [&] { client.Read(small, format.read_path); },
                  .batch = 20});
}

double PeakResidentMiB() {
  const Blob status = ReadFile("/proc/self/status");
  const std::string_view label = "VmHWM:";
  return std::stod(status.substr(status.find(label) + label.size())) / 1024;
}

/// How far the resident memory of the process rises while `job` runs.
template <class Job>
double MiBTakenBy(Job job) {
  ::malloc_trim(0);
  WriteFile("/proc/self/clear_refs", "5");  // The peak starts over.
  const double before = PeakResidentMiB();
  job();
  return PeakResidentMiB() - before;
}

/// Edits a file of 1 GiB and saves it, to another file and then over itself.
void SaveLarge(benchmark::State& state, const Format& format) {
  const Client client;
  while (state.KeepRunning()) {
    const TempFolder folder;
    const std::u16string file = format.build(kGiB).WriteTo(folder / "large");
    state.counters["to_target_MiB"] = MiBTakenBy([&] {
      const auto target = New<CuxTemporaryFileStream_i>(ClassId::TemporaryFileStream);
      Must(target->Open(nullptr, kOpenReadWrite, true));
      client.Edit(file, format.edit_path, format.new_value(), target.Get());
    });
    state.counters["over_source_MiB"] =
        MiBTakenBy([&] { client.Edit(file, format.edit_path, format.new_value()); });
  }
}

/// What the process has written so far, to files or anywhere else.
std::uint64_t BytesWritten() {
  const Blob io = ReadFile("/proc/self/io");
  const std::string_view label = "wchar:";
  return std::stoull(io.substr(io.find(label) + label.size()));
}

/// A growing edit of a file of 1 GiB saved over itself, against the same with 1 MiB, and what one
/// such save writes. The value is long and short by turns, which the file takes without growing on.
void GrowLarge(benchmark::State& state, const Format& format) {
  const TempFolder folder;
  const std::u16string large = format.build(kGiB).WriteTo(folder / "large");
  const std::u16string small = format.build(kMiB).WriteTo(folder / "small");
  const Client client;
  int turn = 0;
  const auto grow = [&](const std::u16string& file) {
    client.Edit(file, format.edit_path, Text(Blob(++turn % 2 == 0 ? 60 : 120, 'g')));
  };
  const auto written_KiB = [&](const auto& job) {
    const std::uint64_t before = BytesWritten();
    job();
    return static_cast<double>(BytesWritten() - before) / 1024;
  };
  // A file without room for the edit is rebuilt once, and leaves room for the edits that follow.
  state.counters["first_written_KiB"] = written_KiB([&] { grow(large); });
  grow(small);
  Compare(state, {.job = [&] { grow(large); }, .baseline = [&] { grow(small); }, .batch = 4});
  state.counters["written_KiB"] = written_KiB([&] { grow(large); });
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Format& format : kFormats) {
    benchmark::RegisterBenchmark(("OpenLarge/" + Blob(format.name)).c_str(), OpenLarge, format);
  }
  for (const Format& format : kFormats) {
    benchmark::RegisterBenchmark(("SaveLarge/" + Blob(format.name)).c_str(), SaveLarge, format)
        ->Iterations(1);
  }
  for (const Format& format : {kFormats[1], kFormats[2], kFormats[3]}) {
    benchmark::RegisterBenchmark(("GrowLarge/" + Blob(format.name)).c_str(), GrowLarge, format);
  }
  return true;
}();

}  // namespace
}  // namespace cux::bench
