/*
 * Reports go to standard error through std::endl, whose flush gets the text out before std::abort
 * ends the process.
 */
#include "harness/finding.h"

#include <cstdlib>
#include <iostream>

namespace cux::fuzz {

void Expect(bool kept, std::string_view promise, std::string_view detail) {
  if (kept) return;
  std::cerr << "Broken promise: " << promise << ". " << detail << std::endl;
  std::abort();
}

bool IsTracing() {
  // Read once, on the first call; later changes to the environment have no effect.
  static const bool tracing = std::getenv("CUX_FUZZ_TRACE") != nullptr;
  return tracing;
}

void Trace(std::string_view step, std::u16string_view path, std::string_view outcome) {
  if (IsTracing()) std::cerr << step << ' ' << Printable(path) << ": " << outcome << std::endl;
}

std::string Printable(std::u16string_view text) {
  std::string printable;
  for (const char16_t c : text) {
    // The number is decimal: a newline gives \10.
    printable +=
        c >= u' ' && c <= u'~' ? std::string(1, static_cast<char>(c)) : '\\' + std::to_string(c);
  }
  return printable;
}

}  // namespace cux::fuzz
