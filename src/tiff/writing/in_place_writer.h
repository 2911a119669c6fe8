#pragma once

#include "tiff/writing/directory_writer.h"

namespace cux::tiff {

/// An edit in place: each directory that was modified rewrites its changed records and values
/// where they lie in `stream`, which holds the source at its offsets; one whose size changed
/// refuses with ParseResultNotOpened. Every directory stays where it is, and so does every link.
class InPlaceWriter : public DirectoryWriter {
 public:
  explicit InPlaceWriter(CuxStream_i& stream) : stream_(stream) {}

  /// Writes a removed directory as well, which then refuses.
  std::optional<u32> Write(CuxMetaBlockParser& directory) override;
  /// Links stay as they are: no directory moves.
  void Link(const CuxMetaBlockParser& /*directory*/, u32 /*next_offset*/) override {}

 private:
  CuxStream_i& stream_;
};

}  // namespace cux::tiff
