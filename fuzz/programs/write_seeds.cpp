// Usage: write_seeds TARGET FOLDER
// Writes a target's seeds into a folder.

#include <iostream>

#include "harness/targets.h"
#include "support/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: write_seeds TARGET FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  int number = 0;
  for (const std::string& seed : cux::fuzz::Target::Named(argv[1]).Seeds()) {
    cux::test::WriteFile(folder / ("seed-" + std::to_string(number++)), seed);
  }
}
