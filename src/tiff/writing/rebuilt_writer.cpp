#include "tiff/writing/rebuilt_writer.h"

#include "tiff/directories/meta_block_parser.h"

namespace cux::tiff {

std::optional<u32> RebuiltWriter::Write(CuxMetaBlockParser& directory) {
  if (directory.Removed()) return std::nullopt;
  directory.WriteOwn({stream_, base_, directory.Order()});
  return static_cast<u32>(directory.LatestOffset());
}

void RebuiltWriter::Link(const CuxMetaBlockParser& directory, u32 next_offset) {
  // The records were written with the link 0.
  if (next_offset != 0) directory.PatchLink(stream_, next_offset);
}

}  // namespace cux::tiff
