#pragma once

#include <optional>

#include "tiff/entries/entry_record.h"

namespace cux::tiff {

class CuxMetaBlockParser;

/// One way of writing a chain of directories: a rebuild, a save that keeps the layout, or an edit
/// in place. The chain hands it each of its directories in turn (CuxMetaBlockParser::WriteChain),
/// and links each that it writes to the next.
class DirectoryWriter {
 public:
  /// Writes `directory` and returns its offset from the base, or nothing where the chain that it
  /// writes leaves the directory out, as it does a removed one.
  virtual std::optional<u32> Write(CuxMetaBlockParser& directory) = 0;
  /// Points the link of `directory`, as just written, at `next_offset`; 0 ends the chain.
  virtual void Link(const CuxMetaBlockParser& directory, u32 next_offset) = 0;

 protected:
  ~DirectoryWriter() = default;
};

}  // namespace cux::tiff
