/*
 * Reads and writes whole files in binary and runs shell commands in throwaway folders. RunTool
 * chains these steps: it stores its input in a new TempFolder, and Run executes the command there
 * and reads back the captured output.
 */
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cux::test {

Blob ReadFile(const std::filesystem::path& path) {
  const std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // An empty file inserts nothing, which sets the failbit of `bytes`, but str() still returns an
  // empty result.
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  if (!(file << bytes).flush()) throw std::runtime_error("cannot write " + path.string());
}

TempFolder::TempFolder() {
  std::string name = std::filesystem::temp_directory_path() / "cux-test-XXXXXX";
  // mkdtemp replaces the six X in place, so `name` is the real path from here on.
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
  path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Add(const std::filesystem::path& name,
                                      std::string_view bytes) const {
  WriteFile(path_ / name, bytes);
  return path_ / name;
}

Blob TempFolder::Run(const std::string& command) const {
  // A folder of its own keeps "out" and "err" from appearing among the command's files.
  const TempFolder capture;
  const std::string line = "cd '" + path_.string() + "' && (" + command + ") </dev/null >'" +
                           (capture / "out").string() + "' 2>'" + (capture / "err").string() + "'";
  if (std::system(line.c_str()) != 0) {
    throw std::runtime_error(command + " failed: " + ReadFile(capture / "err"));
  }
  return ReadFile(capture / "out");
}

Blob RunTool(const std::string& command, std::string_view input) {
  const TempFolder folder;
  folder.Add("in", input);
  return folder.Run(command);
}

}  // namespace cux::test
