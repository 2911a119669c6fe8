#pragma once

#include <filesystem>
#include <string>

#include "support/bytes.h"

namespace cux::test {

Blob ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

/// A new folder that goes, with all it holds, when the object does.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  /// Makes a file in the folder and returns its path.
  std::filesystem::path Add(const std::filesystem::path& name, std::string_view bytes) const;

  /// Runs a shell command in the folder and returns its output. Throws when it fails.
  Blob Run(const std::string& command) const;

 private:
  std::filesystem::path path_;
};

/// The output of a shell command that finds `input` as the file "in". Throws when it fails.
Blob RunTool(const std::string& command, std::string_view input = {});

}  // namespace cux::test
