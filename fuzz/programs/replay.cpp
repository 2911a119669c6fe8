// Usage: replay TARGET [FOLDER...]
// Runs a target's seeds, and then every input in those of the folders that exist.

#include <iostream>
#include <span>

#include "harness/targets.h"
#include "support/files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "Usage: replay TARGET [FOLDER...]\n";
    return 2;
  }
  const cux::fuzz::Target& target = cux::fuzz::Target::Named(argv[1]);
  int number = 0;
  for (const std::string& seed : target.Seeds()) {
    std::cout << "seed-" << number++ << std::endl;
    target.Run(seed);
  }
  for (const char* folder : std::span(argv, argc).subspan(2)) {
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      std::cout << file.path().string() << std::endl;
      target.Run(cux::test::ReadFile(file.path()));
    }
  }
}
