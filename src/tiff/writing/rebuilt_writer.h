#pragma once

#include "tiff/writing/directory_writer.h"

namespace cux::tiff {

/// A rebuild: each directory that is not removed is written with all its values, and its image
/// data, at the next even offset of `stream`; offsets count from `base`.
class RebuiltWriter : public DirectoryWriter {
 public:
  RebuiltWriter(CuxStream_i& stream, u64 base) : stream_(stream), base_(base) {}

  std::optional<u32> Write(CuxMetaBlockParser& directory) override;
  void Link(const CuxMetaBlockParser& directory, u32 next_offset) override;

 private:
  CuxStream_i& stream_;
  u64 base_;
};

}  // namespace cux::tiff
