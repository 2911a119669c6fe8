#pragma once

#include <string>
#include <string_view>

namespace cux::fuzz {

/// Ends the program, as a sanitizer would, when the library has broken a promise.
void Expect(bool kept, std::string_view promise, std::string_view detail = {});

/// Prints a step of the run when CUX_FUZZ_TRACE is set: a script is not meant to be read.
void Trace(std::string_view step, std::u16string_view path, std::string_view outcome);
bool IsTracing();

/// With a backslash and a number for all that is not printable ASCII.
std::string Printable(std::u16string_view text);

}  // namespace cux::fuzz
