#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/client.h"

namespace cux::test {

/// A set or a removal. Making one does not use the library.
struct Edit {
  std::string path;
  /// Empty for a removal.
  std::function<Value()> value = {};

  /// One LibraryCall.
  Result ApplyTo(CuxBaseBlockParse_i& root) const;
  bool ShowsIn(const Tree& tree) const;
};

using Edits = std::vector<Edit>;

Edit SetText(std::string path, std::string text);
Edit SetLetters(std::string path, std::size_t count);
Edit SetTexts(std::string path, std::vector<std::string> texts);
Edit SetBytes(std::string path, Blob bytes, VariantType type = VariantType::Undefined);
Edit SetNumber(std::string path, VariantType type, std::int64_t number);
/// Copies the block that `file` has at `from`.
Edit SetFrom(std::string path, Blob file, std::string from);
Edit Remove(std::string path);

}  // namespace cux::test
