// The entry points of libFuzzer, for the target named CUX_FUZZ_TARGET.

#include <algorithm>
#include <random>

#include "harness/targets.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

constexpr std::size_t kMaxScriptSize = 256;
constexpr std::size_t kWindowSize = 64;

const cux::fuzz::Target& TheTarget() {
  static const cux::fuzz::Target& target = cux::fuzz::Target::Named(CUX_FUZZ_TARGET);
  return target;
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

std::string Mutated(std::string_view original, std::size_t max_size) {
  std::string bytes(original);
  bytes.resize(std::max<std::size_t>(max_size, 1));
  bytes.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                std::min(original.size(), bytes.size()), bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TheTarget().Run(AsText(data, size));
  return 0;
}

// Left alone, libFuzzer would seldom hit the short script, and would mostly shift the bytes of a
// file that is held together by offsets.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned seed) {
  const auto input = cux::fuzz::Input::Split(AsText(data, size));
  std::string subject(input.subject);
  std::string script(input.script);
  std::mt19937 random(seed);
  const auto invent_subject = TheTarget().invent_subject;
  if (invent_subject && random() % 2 == 0) subject = invent_subject(random);
  switch (random() % 6) {
    case 0:
      // Each choice shifts the meaning of those behind it, so they may as well all be new.
      script.resize(random() % (script.size() + 1));
      script = (script + cux::fuzz::RandomScript(random)).substr(0, kMaxScriptSize);
      break;
    case 1:
      script = Mutated(script, kMaxScriptSize);
      break;
    case 2:
      subject = Mutated(subject, max_size);
      break;
    default: {
      const std::size_t start = random() % (subject.size() + 1);
      const std::string window = Mutated(subject.substr(start, kWindowSize), kWindowSize);
      subject.replace(start, window.size(), window);
    }
  }
  const std::string joined = cux::fuzz::Input{subject, script}.Joined();
  return joined.copy(reinterpret_cast<char*>(data), max_size);
}
