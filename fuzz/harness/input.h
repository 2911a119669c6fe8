#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "runtime/types.h"

namespace cux::fuzz {

/// An input is its subject (a file or a path text), and then optionally this line and a script. So
/// any camera file is an input as it stands.
constexpr std::string_view kScriptMark = "\n#script\n";

struct Input {
  static Input Split(std::string_view bytes) {
    const std::size_t mark = bytes.rfind(kScriptMark);
    if (mark == std::string_view::npos) return {bytes, {}};
    return {bytes.substr(0, mark), bytes.substr(mark + kScriptMark.size())};
  }

  std::string Joined() const { return std::string(subject).append(kScriptMark).append(script); }

  std::string_view subject;
  std::string_view script;
};

/// Bytes read as a series of choices; beyond their end every choice is the first. A copy makes the
/// same choices again.
class Script {
 public:
  explicit Script(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  std::string_view Take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  u8 Byte() { return AtEnd() ? 0 : static_cast<u8>(Take(1).front()); }

  u16 Word() {
    const u8 low = Byte();
    return static_cast<u16>(Byte() << 8 | low);
  }

  bool OneIn(u8 count) { return Byte() % count == count - 1; }

  template <class Range>
  const auto& Among(const Range& range) {
    return range[Word() % std::size(range)];
  }

 private:
  std::string_view rest_;
};

inline std::string RandomScript(std::mt19937& random) {
  constexpr std::size_t kSize = 96;
  std::string script(kSize, '\0');
  for (char& byte : script) byte = static_cast<char>(random());
  return script;
}

/// Each byte as the UTF-16 unit of that number.
inline std::u16string Widened(std::string_view bytes) {
  std::u16string text;
  for (const char byte : bytes) text += static_cast<u8>(byte);
  return text;
}

}  // namespace cux::fuzz
