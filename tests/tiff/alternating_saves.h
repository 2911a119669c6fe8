#pragma once

#include <functional>
#include <string>

#include "support/client.h"

namespace cux::test {

/// The text of save `n` of SaveAlternatingTexts: long and short in turn, each unlike all others.
std::string TextOfSave(int n);

/// Sets the text at `path` of `file` 20 times, long and short in turn, saving each over the
/// source, and checks that the file settles, that it reads the text just set, and that no text
/// that a save replaced stays in it. `each` sees every saved file.
void SaveAlternatingTexts(const Document& file, const std::string& path,
                          const std::function<void(const Blob& saved)>& each = {});

}  // namespace cux::test
