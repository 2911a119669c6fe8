#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "proof/edit.h"

namespace cux::test {

/// A file, what to change in it, and how to see its pictures without the library. The edits'
/// paths are spelled as the listings spell them.
struct Subject {
  std::string name;
  Blob bytes;
  /// These change no size, so that the save is done in place.
  Edits same_size;
  /// These need room, where the format can make any.
  Edits growing;
  /// For a second save on the same root.
  Edits later;
  /// The image or media data of a file. Empty when no tool can make anything of it.
  std::function<Blob(const Blob& file)> pictures;
};

void PrintTo(const Subject& subject, std::ostream* out);

/// Files of every format. Making them does not use the library.
std::vector<Subject> Fixtures();

/// A JPEG, TIFF or bitmap file of unknown content. It has no same-size edits.
Subject ForeignSubject(std::string name, Blob bytes);

}  // namespace cux::test
